#pragma once

#include "ImageTarget.h"
#include "InfoBlocks.h"
#include "TPlu.h"

#include <QByteArrayList>
#include <QList>
#include <QString>

struct ImageSettings;
struct ImageTarget;

// The intermediate binary PLU file (".PLU"): "PL", version 251, message count and 256-byte
// message texts, PLU count and 160-byte records, three information blocks; little-endian.
struct PluFileContent {
    int version = 0;
    QByteArrayList messages; // 256 bytes each, as other programs may carry them
    QList<TPlu> plus;
    InfoBlocks::Blocks info;
};

namespace PluFile {

constexpr int Version = 251;
constexpr int MaxPlus = 65535;

QByteArray encode(const QList<TPlu>& plus, const InfoBlocks::Blocks& info);

// Reads the whole file. A file of another version returns only its version. Throws
// ImageBuildError when the file cannot be read, does not start with "PL" or ends before the
// counts say it should.
PluFileContent read(const QString& path);

// Converts a PLU text file to the ".PLU" file of the same base name and returns its path.
// ".TXT" is read through TCRfPLU (writing the ".MSG" file beside it); any other extension as
// ".TXP". Throws ImageBuildError naming file and line for a file it cannot convert.
QString convertText(const QString& textPath, const ImageSettings& settings, const ImageTarget& target);

} // namespace PluFile
