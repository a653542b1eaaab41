/*
 * Pure functions turn the current position and a key into the next position.
 */
#include "GridCursor.h"

#include "ScaleListLayout.h"

namespace GridCursor {

using namespace ScaleListLayout;

GridPosition afterEnter(GridPosition position)
{
    if (position.column < ColPluFile)
        return { position.row, position.column + 1 };
    if (position.row < RowCount)
        return { position.row + 1, ColDepartmentMark };
    return position;
}

GridPosition afterEditorArrow(GridPosition position, bool up)
{
    // Rows wrap: going up from row 1 gives RowCount, and going down from RowCount gives 1.
    if (up)
        return { position.row <= 1 ? RowCount : position.row - 1, position.column };
    return { position.row >= RowCount ? 1 : position.row + 1, position.column };
}

} // namespace GridCursor
