/*
 * Split cuts a line into copies of the text between separators, kept until the next Split; Count
 * and Part read them.
 */
#include "TSplitterTab.h"

bool TSplitterTab::Split(QByteArrayView line)
{
    FParts.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = line.indexOf(FSeparator, start);
        if (tab < 0)
            break;
        FParts.append(line.sliced(start, tab - start).toByteArray());
        start = tab + 1;
    }
    // There is always one more part than separators.
    FParts.append(line.sliced(start).toByteArray());
    return true;
}

QByteArray TSplitterTab::Part(qsizetype index) const
{
    if (index < 0 || index >= FParts.size())
        return "NULL";
    return FParts[index];
}
