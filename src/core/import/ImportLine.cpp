/*
 * Decides once per settings which fields are read. For each line it splits only enough delimited
 * pieces to reach the farthest taken field, or keeps the line for fixed-width slicing.
 */
#include "ImportLine.h"

ImportLine::ImportLine(const ImportSettings& settings)
    : FSettings(settings)
    , FSeparator(settings.separator())
    , FFixedWidth(settings.fixedWidth())
{
    for (int i = 0; i < ImportSettings::FieldCount; ++i) {
        const ImportFieldSetting& f = settings.fields[i];
        // Positions 2, 3 and 6 taken give FPiecesNeeded 6.
        FTaken[i] = f.enabled && f.position > 0 && (!FFixedWidth || f.length > 0);
        if (FTaken[i])
            FPiecesNeeded = qMax<qsizetype>(FPiecesNeeded, f.position);
    }
}

void ImportLine::read(QByteArrayView line)
{
    // Only a view is kept, so the line's bytes must outlive the text calls made for it.
    FLine = line;
    if (!FFixedWidth)
        DelimitedLine::split(line, FSeparator, FPieces, FPiecesNeeded);
}

std::optional<QByteArrayView> ImportLine::text(ImportField field) const
{
    if (!taken(field))
        return std::nullopt;
    const ImportFieldSetting& f = FSettings.field(field);
    const qsizetype from = f.position - 1;
    if (FFixedWidth) {
        if (from >= FLine.size())
            return std::nullopt;
        // A field cut by the line end is shortened: position 5, length 10 on an 8-character line
        // gives 4 characters.
        return FLine.sliced(from, qMin<qsizetype>(f.length, FLine.size() - from));
    }
    if (from >= FPieces.size())
        return std::nullopt;
    return FPieces[from];
}
