/*
 * Describes the sale columns shared by the local and central stores, and derives from them the
 * column lists and central types the outbox statements need. The two tables are function-local
 * statics, built once on first use, and all() holds their addresses. Code can therefore tell a
 * table apart by comparing its address with that of sales() or salesMaster().
 */
#include "CentralColumns.h"

namespace {

using Kind = CentralColumn::Kind;

} // namespace

QByteArray CentralColumn::sqlName() const
{
    // Only the exact spelling "User" is quoted; every other name is used as written.
    const QByteArray plain(name);
    return plain == "User" ? QByteArray("\"User\"") : plain;
}

const char* CentralColumn::centralType() const
{
    // Integers as bigint and texts without a length: a value the local file holds must never
    // make a batch fail for ever.
    switch (kind) {
    case Kind::Text:
        return "text";
    case Kind::Integer:
        return "bigint";
    case Kind::Real:
        return "numeric";
    case Kind::Time:
        return "timestamp";
    }
    // Reached only for a value outside the four kinds, and such a column is then treated as text.
    return "text";
}

QByteArray CentralTable::centralColumnList() const
{
    // The three identity columns come first, so each copied row starts with shop, origin and sale
    // number, then the shared columns.
    QByteArray list = "ShopId,SaleOrigin,SaleNo";
    for (const CentralColumn& column : columns)
        list += ',' + column.sqlName();
    return list;
}

QByteArray CentralTable::localColumnList() const
{
    QByteArray list;
    // Unlike centralColumnList, no identity column is added here: the local select puts SaleNo in
    // front itself.
    for (const CentralColumn& column : columns)
        list += (list.isEmpty() ? "" : ",") + QByteArray(column.name);
    return list;
}

const CentralTable& CentralTables::sales()
{
    // Local name, central name, scale column, then the columns in local table order. next() writes
    // values in this order, which is also the order of centralColumnList.
    static const CentralTable table { "Sales",
                                      "Sales",
                                      "ScaleId",
                                      { { "ScaleId", Kind::Text },      { "User", Kind::Integer },       { "Lfcode", Kind::Integer },
                                        { "PluName", Kind::Text },      { "UnitPrice", Kind::Real },     { "WeightUnit", Kind::Integer },
                                        { "TotalPrice", Kind::Real },   { "Weight", Kind::Real },        { "Saletime", Kind::Time },
                                        { "OnlineTime", Kind::Time },   { "rebate", Kind::Integer },     { "quantity", Kind::Integer },
                                        { "Clerk", Kind::Integer },     { "PackWeight", Kind::Real },    { "ErrorWeight", Kind::Real },
                                        { "SerialNum", Kind::Integer }, { "GstRounding", Kind::Real },   { "DeptId", Kind::Integer },
                                        { "CGST", Kind::Real },         { "CGSTMoney", Kind::Real },     { "SGST", Kind::Real },
                                        { "SGSTMoney", Kind::Real },    { "TickNo", Kind::Text } } };
    return table;
}

const CentralTable& CentralTables::salesMaster()
{
    static const CentralTable table { "SalesMaster",
                                      "SalesMaster",
                                      "ScaleIp",
                                      { { "ScaleIp", Kind::Text },
                                        { "TickNo", Kind::Text },
                                        { "Saletime", Kind::Time },
                                        { "TotalMoney", Kind::Real },
                                        { "CGSTMoney", Kind::Real },
                                        { "SGSTMoney", Kind::Real },
                                        { "RoundingMoney", Kind::Real },
                                        { "Weight", Kind::Real } } };
    return table;
}

const QList<const CentralTable*>& CentralTables::all()
{
    static const QList<const CentralTable*> tables { &sales(), &salesMaster() };
    return tables;
}
