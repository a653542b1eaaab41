#pragma once

#include "SaleQuery.h"
#include "SaleRows.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The sums of a set of rows: their number and one value per summed column of the view.
struct SaleSums {
    qint64 count = 0;
    QList<QVariant> values; // in the order of SaleQuery::summedColumns(); null when no row had one
};

struct SaleGroup {
    QVariant value;
    SaleSums sums;
};

// A read-only connection to the sales database for the views and the exports. Values come as
// stored: integers as qint64, reals as double, texts as the bytes of the legacy code page, nulls
// as null variants. Throws std::runtime_error when the database cannot be read. One thread at a
// time uses a reader (the connection takes no lock of its own); interrupt() may come from any.
class SaleReader
{
public:
    // Makes the database when missing (tables, indexes, units) unless told it is there, then opens
    // it to read.
    explicit SaleReader(const QString& databasePath, bool prepare = true);
    ~SaleReader();
    SaleReader(const SaleReader&) = delete;
    SaleReader& operator=(const SaleReader&) = delete;

    // Every row of the statement, held compactly; expectedRows sizes the buffer up front.
    SaleRows rows(const SqlStatement& statement, qsizetype expectedRows = 0);
    // Every row of the statement in turn, without holding them; stops when visit returns false.
    // False when it was stopped.
    bool forEachRow(const SqlStatement& statement, const std::function<bool(const SaleRow&)>& visit);
    SaleSums totals(const SqlStatement& statement);
    QList<SaleGroup> groups(const SqlStatement& statement);

    const QString& path() const;
    // Stops the statement running on another thread: it throws there. Thread-safe.
    void interrupt();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
