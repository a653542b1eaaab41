#include "TCRfPLU.h"

#include "DataText.h"
#include "ImageFile.h"

#include "config/TextRules.h"

TCRfPLU::TCRfPLU(const ImageSettings& settings, const TRebatefile& rebates)
    : FSettings(settings)
    , FRebates(rebates)
{
}

void TCRfPLU::load(const QString& path)
{
    FLines.clear();
    for (QByteArray& line : DataText::readLines(path)) {
        if (!TextRules::trimmed(line).isEmpty())
            FLines.append(std::move(line));
    }
}

const TPLUInfo* TCRfPLU::parse(qsizetype i)
{
    if (i < 0 || i >= FLines.size())
        return nullptr;
    if (!FInfo.parse(FLines[i], static_cast<int>(i + 1), FSettings, FRebates))
        return nullptr;
    return &FInfo;
}

void TCRfPLU::writeMessageFile(const QString& path)
{
    QByteArrayList lines;
    lines.reserve(FLines.size() * TPLUInfo::MessageLinesPerPlu);
    for (qsizetype i = 0; i < FLines.size(); ++i) {
        const TPLUInfo* info = parse(i);
        if (info) {
            lines.append(info->messageGroup());
        } else {
            for (int k = 0; k < TPLUInfo::MessageLinesPerPlu; ++k)
                lines.append(QByteArray());
        }
    }
    ImageFile::save(path, DataText::joinLines(lines));
}
