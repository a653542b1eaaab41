#pragma once

#include "PluSlot.h"

#include <QByteArray>
#include <QString>

struct ImageSettings;
struct ImageTarget;

// The message update file (".MSU"): groups of nine lines, a message number and its eight lines.
namespace MsuFile {

constexpr int GroupLines = 9;
constexpr int MaxLineLength = 56;
constexpr int MaxLines = 180001;

// Section "extra_text_ex" of an ".ini" file: each key becomes a message number line followed by
// eight lines of its value, "<br>" starting a new line and every other tag removed.
void fromIni(const QString& iniPath, const QString& msuPath);

// The message update image: one record (command 115, address number − 1) per group whose number
// is above 0; only the first 197 groups on scales of message class 0 and 3. codeFor replaces the
// double-byte characters under the Chinese language code. Throws ImageBuildError naming file and
// line for a message number beyond the scale's 65536 addresses.
QByteArray image(const QString& msuPath, const ImageSettings& settings, const ImageTarget& target,
                 const PluSlot::CodeFor& codeFor);

} // namespace MsuFile
