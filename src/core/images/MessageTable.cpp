/*
 * Detects the message-table form of a ".MSG" file and rewrites it, together with its ".TXP" file,
 * into the standard form. convert checks isTableForm itself. It then parses every non-blank PLU
 * line and looks up the PLU's lfCode in the "MessageTable" section. It appends the parsed message
 * lines and numbers the PLU by its non-blank row. Both files are saved only after every line
 * parsed, message file first.
 */
#include "MessageTable.h"

#include "DataText.h"
#include "ImageFile.h"
#include "TPLUMSG.h"
#include "TxpLine.h"

#include "config/IniFile.h"
#include "config/TextRules.h"

#include <QFile>
#include <QFileInfo>

namespace MessageTable {

bool isTableForm(const QString& msgPath)
{
    if (!QFile::exists(msgPath))
        return false;
    constexpr QByteArrayView Header("[MessageTable]");
    const QByteArray text = DataText::readFile(msgPath);
    // Most message files are not tables: one search says so without taking the lines apart.
    if (!text.contains(Header))
        return false;
    bool found = false;
    // The search above is only a quick reject: the header counts only as a whole line, so
    // "[MessageTable]" inside a longer line is not enough.
    DataText::forEachLine(text, [&found, Header](QByteArrayView line, qint64) { found = found || line == Header; });
    return found;
}

bool convert(const QString& msgPath, const QString& txpPath, const ImageSettings& settings)
{
    if (!QFile::exists(msgPath) || !QFile::exists(txpPath)
        || QFileInfo(txpPath).suffix().compare(QLatin1String("TXP"), Qt::CaseInsensitive) != 0
        || !isTableForm(msgPath))
        return false;
    const QByteArrayList pluLines = DataText::readLines(txpPath);
    const qsizetype msgLineCount = DataText::readLines(msgPath).size();
    const IniFile table(msgPath);

    QByteArrayList messages;
    QByteArrayList newPluLines;
    qsizetype placed = 0;
    int row = 0;
    for (qsizetype i = 0; i < pluLines.size(); ++i) {
        if (TextRules::trimmed(pluLines[i]).isEmpty())
            continue;
        ++row;
        TPlu plu = TxpLine::parse(pluLines[i], settings, txpPath, i + 1);
        const QByteArray value = table.readString("MessageTable", QByteArray::number(plu.lfCode));
        if (!value.isEmpty()) {
            messages += TPLUMSG::parse(value).lines;
            plu.messageNumber = row;
            ++placed;
        } else {
            plu.messageNumber = 0;
            // Blank groups of TPLUMSG::LineCount lines keep later messages at their row, but only
            // while placed stays below the table file's line count minus one: a four-line table
            // stops adding them after three entries.
            if (placed < msgLineCount - 1)
                messages += QByteArrayList(TPLUMSG::LineCount);
        }
        newPluLines.append(TxpLine::format(plu));
    }
    // No entry matched any PLU, so neither file is touched.
    if (placed == 0)
        return false;
    ImageFile::save(msgPath, DataText::joinLines(messages));
    ImageFile::save(txpPath, DataText::joinLines(newPluLines));
    return true;
}

} // namespace MessageTable
