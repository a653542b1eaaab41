#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Splits a line of the scale list file at its TAB characters. Every text before a TAB is one part,
// and the text after the last TAB is one more: "a<TAB>b" gives a and b, an empty line one empty
// part, a line ending in a TAB an empty last part.
class TSplitterTab
{
public:
    bool Split(QByteArrayView line);

    qsizetype Count() const { return FParts.size(); }
    // Part i (from 0), or the text "NULL" when the line had no such part.
    QByteArray Part(qsizetype index) const;

    char separator() const { return FSeparator; }

private:
    char FSeparator = '\t';
    QList<QByteArray> FParts;
};
