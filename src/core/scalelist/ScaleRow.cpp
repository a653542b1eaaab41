/*
 * Reads and writes one row's texts by grid column, and finds for a workflow the file named nearest
 * above a row.
 */
#include "ScaleRow.h"

#include "config/CodePage.h"
#include "config/TextRules.h"

#include <QDir>

QByteArray ScaleRow::cell(int column) const
{
    if (!ScaleListLayout::isTextColumn(column))
        return {};
    return Cells[static_cast<size_t>(column - 1)];
}

void ScaleRow::setCell(int column, const QByteArray& text)
{
    if (ScaleListLayout::isTextColumn(column))
        Cells[static_cast<size_t>(column - 1)] = text;
}

bool ScaleRow::isEmpty() const
{
    for (const QByteArray& text : Cells) {
        if (!text.isEmpty())
            return false;
    }
    return true;
}

QByteArray ScaleRow::address() const
{
    const QByteArray text = TextRules::trimmed(cell(ScaleListLayout::ColAddress));
    // Example: a cell holding " null " trims to "null", matches regardless of case, and gives no
    // address.
    return TextRules::equalsNoCase(text, "NULL") ? QByteArray() : text;
}

QString ScaleListSnapshot::nearestFile(int fromRow, int column, const QString& workDirectory) const
{
    // Walks from the given row up to row 1, so a file named in an earlier row applies to the rows
    // below it until another name appears.
    for (int above = fromRow; above >= 1; --above) {
        const QByteArray name = row(above).cell(column).trimmed();
        if (name.isEmpty() || name.compare("NULL", Qt::CaseInsensitive) == 0)
            continue;
        const QString path = CodePage::toText(name);
        return QDir::isAbsolutePath(path) ? path : QDir(workDirectory).filePath(path);
    }
    return {};
}
