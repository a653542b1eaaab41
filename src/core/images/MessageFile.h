#pragma once

#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

// The ".MSG" message file beside a PLU file.
namespace MessageFile {

constexpr char LongFormMark = '\x1C';

// The messages of the file: in the standard form each group of eight lines joined by CR LF (cut
// to 246 bytes when longer than 247); in the long form (last line a lone 0x1C) each group of
// sixteen lines (cut to 1024). Lines that do not fill a group are ignored. Throws
// ImageBuildError when the file cannot be read.
QByteArrayList read(const QString& path);
QByteArrayList fromLines(const QByteArrayList& lines);
// The same from the file's text, its lines taken where they lie.
QByteArrayList fromText(QByteArrayView text);

} // namespace MessageFile
