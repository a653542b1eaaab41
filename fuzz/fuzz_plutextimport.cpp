// Feeds arbitrary bytes to the foreign PLU import: the first 16 bytes choose the import settings
// (separator, fields, positions, lengths, price factor, unit), the rest is the file. The splitter
// must give pieces that join back into the line; a file that passes the check must convert; and
// every line written is one record of 19 TAB-separated columns.
#include "FuzzHome.h"

#include "images/DataText.h"
#include "import/DelimitedLine.h"
#include "import/ImportSettings.h"
#include "import/PluTextCheck.h"
#include "import/PluTextConvert.h"

namespace {

// The 16 header bytes are read only by settingsFrom, as h[0] to h[15]; the file proper starts
// after them.
constexpr qsizetype kHeader = 16;

ImportSettings settingsFrom(const unsigned char* h)
{
    ImportSettings s;
    s.separatorChoice = h[0] % 6;
    // Bit i of this 16-bit mask (h[1] low, h[2] high) turns field i on.
    const int enabled = h[1] | (h[2] << 8);
    for (int i = 0; i < ImportSettings::FieldCount; ++i) {
        s.fields[i].enabled = (enabled >> i) & 1;
        s.fields[i].position = h[3 + i] % 16;
        // The low nibble gives the position (0 to 15), the high nibble times 3 the length (0 to
        // 45): 0x52 gives position 2, length 15.
        s.fields[i].length = (h[3 + i] >> 4) * 3;
    }
    s.multiplyBy100 = h[14] & 1;
    s.multiplyBy1000 = h[14] & 2;
    s.fixedWeightUnit = h[14] & 4;
    // A zero high nibble gives index -1.
    s.fixedWeightUnitIndex = (h[14] >> 4) - 1;
    // The top two bits give one to four repeats of h[15] itself, or of '|' when its low six bits
    // are zero: 0xC0 gives "||||".
    s.customSeparator = QByteArray(1 + (h[15] >> 6), char(h[15] & 0x3F ? h[15] : '|'));
    s.unitTexts[4] = "KG";
    s.unitTexts[0].clear();
    s.workDirectory = FuzzHome::dir().path() + QLatin1Char('/');
    return s;
}

void checkSplitting(QByteArrayView line, QByteArrayView delimiter)
{
    const QByteArrayList pieces = DelimitedLine::split(line, delimiter);
    // With no delimiter the whole line must come back as one piece.
    if (delimiter.isEmpty()) {
        if (pieces.size() != 1 || pieces.first() != line)
            abort();
        return;
    }
    const QByteArray joined = pieces.join(delimiter.toByteArray());
    // The splitter may drop one empty last piece: "a|b|" giving "a" and "b" joins to "a|b", which
    // plus "|" is the line.
    if (joined != line && joined + delimiter.toByteArray() != line)
        abort();
    for (const QByteArray& piece : pieces) {
        if (piece.contains(delimiter.toByteArray()))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < static_cast<size_t>(kHeader))
        return 0;
    const ImportSettings settings = settingsFrom(data);
    const QByteArray file(reinterpret_cast<const char*>(data) + kHeader, static_cast<qsizetype>(size) - kHeader);
    for (const QByteArray& line : DataText::splitLines(file))
        checkSplitting(line, settings.separator());

    const QString input = FuzzHome::write(QStringLiteral("foreign.txt"), file);
    const QString output = FuzzHome::dir().filePath(QStringLiteral("out.TXP"));
    // Removing the last run's output keeps the existence check below true to this run.
    QFile::remove(output);
    const ImportResult checked = CheckPluText(input, settings);
    const ImportResult converted = convertPluTextTo(input, output, settings);
    if (checked.ok() && !converted.ok())
        abort();
    // A failed check must point at a line counted from 1.
    if (checked.status == ImportResult::Status::Failed && (!checked.failure || checked.failure->line < 1))
        abort();
    if (converted.ok() && converted.lines > 0) {
        const QByteArrayList lines = DataText::splitLines(FuzzHome::read(QStringLiteral("out.TXP")));
        if (lines.size() != converted.lines)
            abort();
        for (const QByteArray& line : lines) {
            // Eighteen TABs make the 19 columns.
            if (line.count('\t') != 18 || line.contains('\0'))
                abort();
        }
    } else if (QFile::exists(output)) {
        // Failing or writing no lines must leave no output file.
        abort();
    }
    return 0;
}
