#pragma once

#include <QByteArray>
#include <QList>

// The columns a sale row has in both stores, in the order of the local tables. The central
// tables put ShopId, SaleOrigin and SaleNo, the sale's identity, before them.
struct CentralColumn {
    enum class Kind { Text, Integer, Real, Time };
    const char* name;
    Kind kind;

    // The column's name in the central store's statements ("User" is a word of SQL there).
    QByteArray sqlName() const;
    const char* centralType() const;
};

struct CentralTable {
    const char* local; // "Sales", "SalesMaster"
    const char* central; // the same name in the central store
    const char* scaleColumn; // the scale's address: ScaleId or ScaleIp
    QList<CentralColumn> columns;

    // "ShopId,SaleOrigin,SaleNo," and every column, in the central store's spelling.
    QByteArray centralColumnList() const;
    // The columns in the local store's spelling, comma-separated.
    QByteArray localColumnList() const;
};

namespace CentralTables {
const CentralTable& sales();
const CentralTable& salesMaster();
const QList<const CentralTable*>& all();
} // namespace CentralTables
