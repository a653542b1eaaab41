#pragma once

#include <QByteArray>

namespace SQLite {
class Database;
}
struct CentralTable;

// The shop's side of the central store, kept in the sales database itself:
//
// - every Sales and SalesMaster row gets a number, SaleNo, once, from a counter the file keeps
//   (CentralIdentity.LastSaleNo, LastMasterNo) and never gives again, whatever rows are purged;
//   with the file's SaleOrigin, a random number drawn when the file first meets the central
//   store, it names the sale for ever: a new file draws a new origin;
// - CentralMark holds, per central store and shop (CentralSettings::target), the highest SaleNo
//   of each table that the store confirmed. Rows are sent in SaleNo order and a batch is
//   confirmed after the store committed it; a program that dies in between sends the batch
//   again, which the store's key makes harmless.
//
// Numbers are given when a sync starts, not by the upload: an upload stores its sales as it
// always did, and rows that another program added are numbered too. Installations without a
// central store never get these tables.
namespace CentralOutbox {

// Rows of one table, in the central store's COPY text form, with the highest SaleNo among them.
struct Batch {
    QByteArray copyText;
    qint64 rows = 0;
    qint64 lastSaleNo = 0;
};

struct Marks {
    qint64 sales = 0;
    qint64 master = 0;
    qint64 of(const CentralTable& table) const;
};

// Makes the tables and columns above when missing and numbers the rows that have no number.
// Returns the file's SaleOrigin.
qint64 prepare(SQLite::Database& db);

Marks marks(SQLite::Database& db, const QByteArray& target);
void confirm(SQLite::Database& db, const QByteArray& target, const CentralTable& table, qint64 lastSaleNo);

// Up to limit rows of table numbered after afterSaleNo, in order, each line led by shopId,
// origin and the row's SaleNo. Texts are turned from the installation's code page into UTF-8;
// values the central column cannot take (a sale time that is no date) go as null.
Batch next(SQLite::Database& db, const CentralTable& table, const QByteArray& shopId, qint64 origin, qint64 afterSaleNo, qint64 limit);

// Rows of both tables the store has not confirmed, counting rows not numbered yet.
qint64 waiting(SQLite::Database& db, const QByteArray& target);

} // namespace CentralOutbox
