#include "TCRfPLU.h"

#include "DataText.h"
#include "ImageFile.h"

TCRfPLU::TCRfPLU(const ImageSettings& settings, const TRebatefile& rebates)
    : FSettings(settings)
    , FRebates(rebates)
{
}

void TCRfPLU::load(const QString& path)
{
    loadText(DataText::readFile(path));
}

void TCRfPLU::loadText(QByteArrayView text)
{
    FLines.clear();
    DataText::forEachLine(text, [this](QByteArrayView line, qint64) {
        if (!DataText::trimmedView(line).isEmpty())
            FLines.append(line.toByteArray());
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

QByteArrayList TCRfPLU::messageLines()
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
    return lines;
}

void TCRfPLU::writeMessageFile(const QString& path)
{
    ImageFile::save(path, DataText::joinLines(messageLines()));
}
