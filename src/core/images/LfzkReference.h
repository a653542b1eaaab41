#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

// The LFZK numbers that shop staff look up: each character followed by its number in the LFZK
// list ("%4.4d" of its first position, or its row and cell "%2.2d%2.2d" with the full code on,
// "????" when it is not listed). Behind "View LFZK code" and "Print LFZK".
class LfzkReference
{
public:
    LfzkReference(QList<quint16> list, bool fullCode);

    QByteArray line(quint16 character) const;
    // The lines of the characters of a text: a byte above 128 that is not the last byte starts a
    // character with the byte after it; other bytes are skipped.
    QByteArrayList lines(QByteArrayView text) const;
    // One entry per character of the whole list, in list order.
    QByteArrayList entries() const;

    // Text to and from the bytes of LFZK lists: the installation's code page when it is a
    // double-byte one, else GBK.
    static QByteArray encode(QStringView text);
    static QString decode(QByteArrayView bytes);

    // Saves lines to NONAME.TXT in folder (CR LF after each) and returns its path. Throws
    // ImageBuildError when the file cannot be written.
    static QString saveLines(const QString& folder, const QByteArrayList& lines);

private:
    QList<quint16> FList;
    QHash<quint16, qsizetype> FPosition; // first occurrence
    bool FFullCode;
};
