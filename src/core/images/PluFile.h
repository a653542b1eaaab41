#pragma once

#include "ImageTarget.h"
#include "InfoBlocks.h"
#include "TPlu.h"

#include <QByteArrayList>
#include <QList>
#include <QString>

#include <optional>

struct ImageSettings;
struct ImageTarget;
struct PluSources;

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
// The same from the file's bytes; path names the file in errors.
PluFileContent decode(QByteArrayView bytes, const QString& path);

// The records of the non-blank lines of a ".TXP" text, each line split where it lies. Throws
// ImageBuildError naming file and line for a line it cannot take, or for more than MaxPlus lines.
QList<TPlu> parseTxp(QByteArrayView text, const QString& path, const ImageSettings& settings);

// A PLU text file converted: the records, the ".PLU" file of the same base name that holds them
// and, for a ".TXT" file, the message lines of its ".MSG" file.
struct Converted {
    PluFileContent content;
    QString pluPath;
    std::optional<QByteArrayList> messageLines;
    QString messagePath;
    QByteArray messageFile;

    // The bytes of the ".PLU" file.
    QByteArray pluFile() const { return encode(content.plus, content.info); }

    // Writes the ".PLU" file (and the ".MSG" file of a ".TXT" file). Throws ImageBuildError
    // naming the file that could not be written.
    void save() const;
};

// Converts the PLU text file of sources (".TXT" through TCRfPLU, any other as ".TXP"), in
// memory. Throws ImageBuildError naming file and line for a file it cannot convert.
Converted convert(const PluSources& sources, const ImageSettings& settings, const ImageTarget& target);
// Converts and saves the file at path; returns the ".PLU" file's path.
QString convertText(const QString& textPath, const ImageSettings& settings, const ImageTarget& target);

} // namespace PluFile
