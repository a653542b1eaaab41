/*
 * Reads and writes the hotkey editor's TAB-separated layout lines. parse splits each non-blank
 * line into numbered fields with split, which steps over the fixed TAB run that runAfter gives
 * each field. It then writes those fields onto the key and page named by fields 5 and 24. format
 * builds the same fields and joins them with the same runs, so a line it writes splits back into
 * the same positions. Colours pass through colourOf and numberOf, and read hands a file's text to
 * parse.
 */
#include "HotkeyLayoutFile.h"

#include "config/CodePage.h"
#include "config/DataFileError.h"
#include "config/FileRead.h"
#include "config/TextRules.h"
#include "images/DataText.h"

#include <QFileInfo>

#include <array>

namespace HotkeyLayoutFile {

namespace {

enum Field {
    PluNumber = 1,
    Name = 2,
    Price = 3,
    Background = 4,
    KeyPosition = 5,
    InUse = 6,
    FontName = 7,
    FontSize = 8,
    FontStyle = 10,
    FontColor = 11,
    UseSecond = 13,
    Page = 24,
    Picture = 25,
};

// The shortest picture path that names a picture; a shorter one hides it.
constexpr int MinimumPicturePath = 5;

// split and format both rely on these run lengths, so changing one case shifts the position of
// every later field in both reading and writing.
int runAfter(int field)
{
    switch (field) {
    case 2:
    case 12:
        return 2;
    case 13:
        return 5;
    default:
        return 1;
    }
}

using Fields = std::array<QByteArray, FieldCount + 1>; // index 0 unused

// Example: "12\tApple\t\t3.5" gives field 1 "12", then field 2 "Apple" with position moved two
// past its TAB, then field 3 "3.5", the rest of the line. Fields past the last one found stay
// empty.
Fields split(const QByteArray& line)
{
    Fields fields;
    qsizetype position = 0;
    // When a run skips past the line's end, the loop stops and the remaining fields stay empty.
    for (int field = 1; field <= FieldCount && position <= line.size(); ++field) {
        const qsizetype tab = line.indexOf('\t', position);
        if (tab < 0) {
            fields[static_cast<size_t>(field)] = line.mid(position);
            break;
        }
        fields[static_cast<size_t>(field)] = line.mid(position, tab - position);
        position = tab + runAfter(field);
    }
    return fields;
}

// Gives fallback when the trimmed text yields no value from parseInteger, for example when it is
// empty.
int integer(const QByteArray& text, int fallback = 0)
{
    return TextRules::parseInteger(TextRules::trimmed(text)).value_or(fallback);
}

// The desktop's colour numbers keep red in the low byte.
QRgb colourOf(int number)
{
    // Example: number 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF; numberOf reverses this
    // exactly.
    return qRgb(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

int numberOf(QRgb colour)
{
    return qRed(colour) | (qGreen(colour) << 8) | (qBlue(colour) << 16);
}

} // namespace

bool isLayoutFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String(Suffix), Qt::CaseInsensitive) == 0;
}

HotkeyBoard parse(const QByteArray& text)
{
    HotkeyBoard board;
    for (const QByteArray& line : DataText::splitLines(text)) {
        if (TextRules::trimmed(line).isEmpty())
            continue;
        const Fields f = split(line);
        const auto at = [&](Field field) -> const QByteArray& { return f[static_cast<size_t>(field)]; };
        // A missing key position gives -1, and a missing page gives 0 − 1 = −1. Both fail the
        // check below, so such lines are skipped. Pages 1 and 2 become indexes 0 and 1.
        const int index = integer(at(KeyPosition), -1);
        const int page = integer(at(Page), 0) - 1;
        if (index < 0 || index >= HotkeyBoard::Keys || page < 0 || page > 1)
            continue;
        HotkeyKey& key = board.key(index);
        KeyPage& p = key.pages[static_cast<size_t>(page)];
        p.pluNumber = TextRules::trimmed(at(PluNumber));
        p.name = at(Name);
        p.price = DataText::parseDecimal(at(Price)).value_or(0);
        // The fallback is the page's current colour, so an empty or non-numeric field keeps the
        // board's default instead of turning black.
        p.background = colourOf(integer(at(Background), numberOf(p.background)));
        if (!TextRules::trimmed(at(FontName)).isEmpty())
            p.font.name = TextRules::trimmed(at(FontName));
        p.font.size = integer(at(FontSize), p.font.size);
        // Only the low four bits, the bold, italic, underline and strike-out flags, are kept.
        p.font.style = integer(at(FontStyle)) & 0x0F;
        // A missing font colour parses as 0, which is black.
        p.font.color = colourOf(integer(at(FontColor)));
        // These flags belong to the key, not the page, so when a key has two lines, the later
        // line's values win.
        key.isUse = integer(at(InUse)) != 0;
        key.isUseSecond = integer(at(UseSecond)) != 0;
        const QByteArray picture = TextRules::trimmed(at(Picture));
        key.isShowImage = picture.size() >= MinimumPicturePath;
        key.imagePath = key.isShowImage ? CodePage::toText(picture) : QString();
    }
    return board;
}

HotkeyBoard read(const QString& path)
{
    FileRead::Problem problem;
    const std::optional<QByteArray> text = FileRead::readText(path, FileRead::DataLimit, &problem);
    if (!text)
        throw DataFileError(path, problem.line, problem.key, problem.detail.toUtf8());
    return parse(*text);
}

QByteArray format(const HotkeyBoard& board)
{
    QByteArray out;
    for (int index = 0; index < HotkeyBoard::Keys; ++index) {
        const HotkeyKey& key = board.key(index);
        for (int page = 0; page < 2; ++page) {
            const KeyPage& p = key.pages[static_cast<size_t>(page)];
            // The first page is always written. The second is skipped only when it is both
            // switched off and holds no PLU, so a PLU stored there is not lost.
            if (page == 1 && !key.isUseSecond && !p.hasPlu())
                continue;
            Fields f;
            const auto set = [&](Field field, QByteArray value) { f[static_cast<size_t>(field)] = std::move(value); };
            set(PluNumber, p.pluNumber);
            set(Name, p.name);
            set(Price, DataText::formatGeneral(p.price));
            set(Background, QByteArray::number(numberOf(p.background)));
            set(KeyPosition, QByteArray::number(index));
            set(InUse, key.isUse ? "1" : "0");
            set(FontName, p.font.name);
            set(FontSize, QByteArray::number(p.font.size));
            set(FontStyle, QByteArray::number(p.font.style));
            set(FontColor, QByteArray::number(numberOf(p.font.color)));
            set(UseSecond, key.isUseSecond ? "1" : "0");
            set(Page, QByteArray::number(page + 1));
            set(Picture, key.isShowImage ? CodePage::fromText(key.imagePath) : QByteArray());
            // Index 0 of the fields is never written. Fields without a set() stay empty but keep
            // their TAB runs, and no run follows field 28.
            QByteArray line;
            for (int field = 1; field <= FieldCount; ++field) {
                line += f[static_cast<size_t>(field)];
                if (field < FieldCount)
                    line += QByteArray(runAfter(field), '\t');
            }
            // Each line ends in CR LF.
            out += line + "\r\n";
        }
    }
    return out;
}

} // namespace HotkeyLayoutFile
