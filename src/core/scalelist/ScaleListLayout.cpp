/*
 * Gives each grid column's typing limit and the file mask shown beside it.
 */
#include "ScaleListLayout.h"

namespace ScaleListLayout {

int maximumLength(int column)
{
    switch (column) {
    case ColRowNumber:
        return 4;
    case ColDepartment:
    case ColLabelScale:
        return 40;
    case ColDepartmentMark:
    case ColSelectionMark:
        return 0;
    default:
        // The remaining text columns (remark, address, label formats, files) take 256 bytes; a
        // column outside 1..11 gets 0.
        return isTextColumn(column) ? 256 : 0;
    }
}

QByteArray fileListMask(int column)
{
    switch (column) {
    case ColLabelFormat1:
    case ColLabelFormat2:
        return "*.SCR";
    case ColPluFile:
        return "*.PLU;*.TXP;*.TXT";
    case ColUpdateFile:
        return "*.TXU;*.txp;*.TXT";
    case ColHotkeyFile:
        return "*.Key;*.HotKey";
    default:
        return "*.PLU;*.TXP;*.TXT;*.SCR;*.TXU;*.TXT;*.HotKey;*.key";
    }
}

} // namespace ScaleListLayout
