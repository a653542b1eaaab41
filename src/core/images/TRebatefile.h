#pragma once

#include <QHash>
#include <QList>
#include <QString>

// One line of the rebate file: a PLU number and the rebate that goes with it.
class TRebateItem
{
public:
    TRebateItem(int lfCode, int rebateId) : FLfCode(lfCode), FRebateId(rebateId) { }
    int LfCode() const { return FLfCode; }
    int RebateId() const { return FRebateId; }
    void setRebateId(int rebateId) { FRebateId = rebateId; }

private:
    int FLfCode;
    int FRebateId;
};

// The rebate file named in SYSTEM.CFG: lines "LFCode<TAB>RebateId"; lines that do not split into
// two integers are skipped and a later line for the same PLU number replaces an earlier one.
class TRebatefile
{
public:
    // A missing or unreadable file leaves the collection empty.
    void load(const QString& path);
    // The same from the file's bytes read already.
    void loadBytes(const QByteArray& bytes, const QString& path);
    void clear();
    int rebateFor(int lfCode) const;
    const QList<TRebateItem>& items() const { return FItems; }

private:
    QList<TRebateItem> FItems;
    QHash<int, qsizetype> FIndex;
};
