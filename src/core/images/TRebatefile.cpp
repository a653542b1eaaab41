/*
 * Loads a tab-separated table from PLU numbers to rebate ids. The items stay in first-appearance
 * order in a list, and a hash maps each PLU number to its list position for lookups. Both loaders
 * clear first, and read or decode errors leave the table empty instead of reaching the caller.
 */
#include "TRebatefile.h"

#include "DataText.h"
#include "ImageBuildError.h"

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
    try {
        loadBytes(DataText::readFile(path), path);
    } catch (const ImageBuildError&) {
    }
}

void TRebatefile::loadBytes(const QByteArray& bytes, const QString& path)
{
    clear();
    QByteArray text;
    try {
        text = DataText::text(bytes, path);
    } catch (const ImageBuildError&) {
        return;
    }
    DataText::forEachLine(text, [this](QByteArrayView line, qint64) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0)
            return;
        // The line splits at its first TAB; either side that does not parse as an integer drops
        // the line.
        const std::optional<int> lfCode = DataText::parseInteger(line.first(tab));
        const std::optional<int> rebateId = DataText::parseInteger(line.sliced(tab + 1));
        if (!lfCode || !rebateId)
            return;
        const auto known = FIndex.constFind(*lfCode);
        // A repeated PLU number updates the existing item in place, so it keeps its original
        // position.
        if (known != FIndex.cend()) {
            FItems[*known].setRebateId(*rebateId);
        } else {
            FIndex.insert(*lfCode, FItems.size());
            FItems.append(TRebateItem(*lfCode, *rebateId));
        }
    });
}

int TRebatefile::rebateFor(int lfCode) const
{
    const auto known = FIndex.constFind(lfCode);
    // An unknown PLU number gets rebate 0.
    return known == FIndex.cend() ? 0 : FItems[*known].RebateId();
}
