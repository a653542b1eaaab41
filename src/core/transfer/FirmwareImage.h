#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A scale program (firmware) file as the program update sends it: 256-byte pages, page i from
// file offset 256 × i. A last page the file does not fill is padded with zero bytes, and its
// last two bytes carry the program value (low byte first). Pages below ProgramUpdate::FirstPage
// hold the scale's loader and are never sent.
class FirmwareImage
{
public:
    // The file's pages, or nothing with error saying why (missing, unreadable, empty).
    static std::optional<FirmwareImage> read(const QString& path, QString* error);
    static FirmwareImage fromBytes(QByteArray bytes);

    int pageCount() const;
    QByteArray page(int index) const;
    // The pages the update writes: FirstPage .. pageCount() - 1 (none for a file of 32 pages or fewer).
    int pagesToSend() const;

private:
    QByteArray FBytes; // a whole number of pages
};
