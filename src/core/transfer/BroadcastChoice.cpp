/*
 * Fills the three file names of a broadcast choice from the scale list.
 */
#include "BroadcastChoice.h"

#include "config/CodePage.h"
#include "scalelist/ScaleRow.h"

BroadcastChoice BroadcastChoice::withFilesOfFirstSelectedRow(const ScaleListSnapshot& list)
{
    BroadcastChoice choice;
    // Rows are numbered from 1. Only the first selected row is read, so with none selected all
    // three names stay empty; cells are trimmed and converted from the legacy code page.
    for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
        const ScaleRow& texts = list.row(row);
        if (!texts.selected())
            continue;
        choice.pluFile = CodePage::toText(texts.cell(ScaleListLayout::ColPluFile).trimmed());
        choice.labelD0File = CodePage::toText(texts.cell(ScaleListLayout::ColLabelFormat1).trimmed());
        choice.labelD1File = CodePage::toText(texts.cell(ScaleListLayout::ColLabelFormat2).trimmed());
        break;
    }
    return choice;
}
