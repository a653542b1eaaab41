#pragma once

#include <QByteArray>

// The texts of one scale list row by column; the columns a test leaves out are empty (the
// initializers let a test name only the columns it uses).
struct ListRowTexts {
    QByteArray departmentMark {};
    QByteArray department {};
    QByteArray selectionMark {}; // "Y" selects the row
    QByteArray labelScale {};
    QByteArray remark {};
    QByteArray address {};
    QByteArray labelD0 {};
    QByteArray labelD1 {};
    QByteArray pluFile {};
    QByteArray updateFile {};
    QByteArray hotkeyFile {};
};

// A scale list line as the program saves it: the 11 column texts, the row number, the first
// task's switch and its start time, each followed by a TAB, then CR LF.
inline QByteArray scaleListLine(int row, const ListRowTexts& texts, const QByteArray& taskStart = "2026-01-01 00:00:00")
{
    QByteArray line {};
    for (const QByteArray* text : { &texts.departmentMark, &texts.department, &texts.selectionMark, &texts.labelScale, &texts.remark,
                                    &texts.address, &texts.labelD0, &texts.labelD1, &texts.pluFile, &texts.updateFile, &texts.hotkeyFile })
        line += *text + '\t';
    return line + QByteArray::number(row) + "\t0\t" + taskStart + "\t\r\n";
}
