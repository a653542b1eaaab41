#pragma once

#include "DelimitedLine.h"
#include "ImportSettings.h"

#include <QByteArrayView>

#include <optional>

// Finds the text of each enabled field in one line of a foreign PLU file. Delimited lines are
// split into their fields; in a fixed-width line a field is the "length" characters from its
// position, and a field of length 0 is not taken.
class ImportLine
{
public:
    explicit ImportLine(const ImportSettings& settings);

    void read(QByteArrayView line);
    // Whether the field is read at all: enabled, with a position (and, fixed width, a length).
    bool taken(ImportField field) const { return FTaken[static_cast<int>(field)]; }
    // The field's text; nothing when the line ends before its position.
    std::optional<QByteArrayView> text(ImportField field) const;

private:
    const ImportSettings& FSettings;
    QByteArray FSeparator;
    bool FFixedWidth;
    bool FTaken[ImportSettings::FieldCount];
    qsizetype FPiecesNeeded = 0;
    QByteArrayView FLine;
    DelimitedLine::Pieces FPieces;
};
