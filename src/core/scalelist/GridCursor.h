#pragma once

// The current cell of the scale list grid and how the keys move it: rows 1..98, columns 1..11.
struct GridPosition {
    int row = 1;
    int column = 1;

    friend bool operator==(const GridPosition&, const GridPosition&) = default;
};

namespace GridCursor {

// Enter (closing the cell editor when it is open): the next column, or from column 9 onwards
// column 1 of the next row; on row 98 the cursor stays.
GridPosition afterEnter(GridPosition position);

// Up or down arrow inside the cell editor: the editor closes and the cursor moves one row in the
// same column, from row 1 up to row 98 and from row 98 down to row 1.
GridPosition afterEditorArrow(GridPosition position, bool up);

} // namespace GridCursor
