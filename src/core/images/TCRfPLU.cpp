/*
 * Keeps a PLU text file's non-blank lines as views into the text it owns, and parses them one at a
 * time into a single reused TPLUInfo, so each result is overwritten by the next parse.
 */
#include "TCRfPLU.h"

#include "DataText.h"

TCRfPLU::TCRfPLU(const ImageSettings& settings, const TRebatefile& rebates)
    : FSettings(settings)
    , FRebates(rebates)
{
}

void TCRfPLU::load(QByteArray text)
{
    FLines.clear();
    // The text is replaced before the lines are taken because the views point into it.
    FText = std::move(text);
    DataText::forEachLine(FText, [this](QByteArrayView line, qint64) {
        if (!DataText::trimmedView(line).isEmpty())
            FLines.append(line);
    });
}

const TPLUInfo* TCRfPLU::parse(qsizetype i)
{
    if (i < 0 || i >= FLines.size())
        return nullptr;
    if (!FInfo.parse(FLines[i], static_cast<int>(i + 1), FSettings, FRebates))
        return nullptr;
    return &FInfo;
}
