#include "TRebatefile.h"

#include "DataText.h"
#include "ImageBuildError.h"

#include "config/TextRules.h"

#include <QFile>

void TRebatefile::clear()
{
    FItems.clear();
    FIndex.clear();
}

void TRebatefile::load(const QString& path)
{
    clear();
    if (path.isEmpty() || !QFile::exists(path))
        return;
    QByteArrayList lines;
    try {
        lines = DataText::readLines(path);
    } catch (const ImageBuildError&) {
        return;
    }
    for (const QByteArray& line : lines) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const std::optional<int> lfCode = TextRules::parseInteger(TextRules::trimmed(line.first(tab)));
        const std::optional<int> rebateId = TextRules::parseInteger(TextRules::trimmed(line.sliced(tab + 1)));
        if (!lfCode || !rebateId)
            continue;
        const auto known = FIndex.constFind(*lfCode);
        if (known != FIndex.cend()) {
            FItems[*known].setRebateId(*rebateId);
        } else {
            FIndex.insert(*lfCode, FItems.size());
            FItems.append(TRebateItem(*lfCode, *rebateId));
        }
    }
}

int TRebatefile::rebateFor(int lfCode) const
{
    const auto known = FIndex.constFind(lfCode);
    return known == FIndex.cend() ? 0 : FItems[*known].RebateId();
}
