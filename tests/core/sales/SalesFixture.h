/*
 * Puts sale rows straight into a sales database file, so tests of views and reports start from
 * known data. insertSales builds a SalesDatabase on the path, then opens the same file through
 * SQLiteCpp and runs one prepared insert per SaleFixtureRow, with User and rebate always 0.
 */
#pragma once

#include "sales/SalesDatabase.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

// Rows put straight into a sales database, for the views and reports that read it.
struct SaleFixtureRow {
    QByteArray scale;
    int lfcode = 1;
    QByteArray name = "Apple";
    double unitPrice = 2.5;
    int unit = 4;
    double total = 2.5;
    double weight = 1.0;
    QByteArray saletime = "2024-03-15 10:00:00";
    int quantity = 1;
    int clerk = 0;
    QVariant packWeight; // null unless set
    QVariant errorWeight;
};

inline void insertSales(const QString& path, const QList<SaleFixtureRow>& rows)
{
    SalesDatabase { path };
    // OPEN_READWRITE without OPEN_CREATE fails on a missing file, so this relies on the file
    // already existing once the SalesDatabase has been built on the path.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement insert(db,
                             "insert into Sales(ScaleId,User,Lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,Saletime,rebate,quantity,Clerk,"
                             "PackWeight,ErrorWeight) values(?,0,?,?,?,?,?,?,?,0,?,?,?,?)");
    for (const SaleFixtureRow& row : rows) {
        insert.bind(1, row.scale.toStdString());
        insert.bind(2, row.lfcode);
        insert.bind(3, row.name.toStdString());
        insert.bind(4, row.unitPrice);
        insert.bind(5, row.unit);
        insert.bind(6, row.total);
        insert.bind(7, row.weight);
        insert.bind(8, row.saletime.toStdString());
        insert.bind(9, row.quantity);
        insert.bind(10, row.clerk);
        if (row.packWeight.isNull())
            insert.bind(11);
        else
            insert.bind(11, row.packWeight.toDouble());
        if (row.errorWeight.isNull())
            insert.bind(12);
        else
            insert.bind(12, row.errorWeight.toDouble());
        insert.exec();
        // reset lets the same statement run again for the next row. Every parameter is rebound for
        // each row, so no value carries over.
        insert.reset();
    }
}
