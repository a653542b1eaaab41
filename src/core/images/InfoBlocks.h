#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <array>

struct ImageSettings;
struct ImageTarget;

// The three 256-byte information blocks that the ".INFO" file beside a PLU file fills.
namespace InfoBlocks {

constexpr int Count = 3;
constexpr int BlockSize = 256;
using Blocks = std::array<QByteArray, Count>;

// Each block raw text cut to 256 bytes and zero-padded. For Brazilian and Australian "LP" scales
// block k holds lines 8(k−1)+1 to 8k joined by CR LF, only when the file has that many lines;
// otherwise block 1 stays zero, block 2 holds line 1 and block 3 line 2 (with line 3 after CR LF
// when there is one). A missing file gives three zero blocks.
Blocks fromFile(const QString& infoPath, const ImageSettings& settings, const ImageTarget& target);
// The same from the file's lines.
Blocks fromLines(const QByteArrayList& lines, const ImageSettings& settings, const ImageTarget& target);
// Three zero blocks.
Blocks zero();

// The ".INFO" file of a PLU file: same folder and base name.
QString infoPathFor(const QString& pluPath);

} // namespace InfoBlocks
