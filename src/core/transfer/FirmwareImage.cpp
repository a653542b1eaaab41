/*
 * Loads a program file, pads it to whole ProgramUpdate::PageSize pages with the program value in
 * the last two bytes, and hands out single pages for the update. Missing, unreadable and empty
 * files give nothing, with error set.
 */
#include "FirmwareImage.h"

#include "config/FileRead.h"
#include "link/ProgramUpdate.h"

#include <QDir>

std::optional<FirmwareImage> FirmwareImage::read(const QString& path, QString* error)
{
    FileRead::Problem problem;
    std::optional<QByteArray> bytes = FileRead::read(path, FileRead::ImageLimit, &problem);
    if (!bytes) {
        *error = problem.message(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    if (bytes->isEmpty()) {
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": the program file is empty");
        return std::nullopt;
    }
    return fromBytes(std::move(*bytes));
}

FirmwareImage FirmwareImage::fromBytes(QByteArray bytes)
{
    FirmwareImage image;
    // Rounds up: with 256-byte pages, a 600-byte file gives (600 + 255) / 256 = 3 pages, padded to
    // 768 bytes.
    const qsizetype pages = (bytes.size() + ProgramUpdate::PageSize - 1) / ProgramUpdate::PageSize;
    bytes.resize(pages * ProgramUpdate::PageSize, '\0');
    // No bytes gives no pages, so nothing is written; read has already refused empty files.
    if (pages > 0) {
        // These two bytes are overwritten even when the file filled them.
        bytes[bytes.size() - 2] = static_cast<char>(ProgramUpdate::ProgramValue & 0xFF);
        bytes[bytes.size() - 1] = static_cast<char>(ProgramUpdate::ProgramValue >> 8);
    }
    image.FBytes = std::move(bytes);
    return image;
}

int FirmwareImage::pageCount() const
{
    return static_cast<int>(FBytes.size() / ProgramUpdate::PageSize);
}

QByteArray FirmwareImage::page(int index) const
{
    // An index past the end gives an empty page.
    return FBytes.mid(qsizetype(index) * ProgramUpdate::PageSize, ProgramUpdate::PageSize);
}

int FirmwareImage::pagesToSend() const
{
    // qMax keeps the result at 0 when the file has no more pages than FirstPage.
    return qMax(0, pageCount() - ProgramUpdate::FirstPage);
}
