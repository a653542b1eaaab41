#pragma once

#include "AccountFiles.h"
#include "SaleRecord.h"
#include "TNewAccount.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class DepartmentTable;
namespace SQLite {
class Database;
}

// One scale's records as an upload read them, in the order read, each with the place it sat at
// on the scale (its index on a no-limit scale, page × 2 + slot on a scale read by page).
struct UploadBatch {
    QByteArray ScaleId;
    AccountLayout layout = AccountLayout::Standard;
    AccountDecoding decoding;
    QByteArray records; // SaleRecord::Size bytes each
    QList<quint32> places;

    void add(quint32 place, QByteArrayView record);
    qsizetype count() const { return places.size(); }
    QByteArrayView record(qsizetype index) const { return QByteArrayView(records).sliced(index * SaleRecord::Size, SaleRecord::Size); }
};

// Sales rows, stored together for one scale, that a later step still has to deliver.
struct PendingSales {
    qint64 firstId = 0;
    qint64 lastId = 0;
    QByteArray scaleId;

    bool operator==(const PendingSales&) const = default;
};

// What storing a batch came to.
struct StoredBatch {
    qsizetype read = 0; // records in the batch
    // Records at the head of the batch that an earlier upload of the same scale stored already:
    // the scale was not cleared after it (the clear failed, or the program ended before it).
    qsizetype storedBefore = 0;
    qsizetype stored = 0; // records stored now (Sales and SalesMaster rows)
    QList<TNewAccount> accountLines; // the stored sales that go to the account files, in order
    std::optional<AccountLines> formattedLines; // accountLines as the files' lines, when made ahead
    std::optional<PendingSales> pending; // their rows, until the account files are delivered
};

// Sales of an earlier run that were stored but never reached a finished run's account files.
struct PendingAccounts {
    PendingSales rows;
    QList<TNewAccount> accounts;
};

// A stored sale the shop server has not acknowledged yet, with its Sales row.
struct ShopServerSale {
    qint64 id = 0;
    TNewAccount account;
};

// Who still waits for stored sales, so the purge keeps what they have not had.
struct SalesPurgeKeeps {
    // The TCP/IP exchange is on: the rows after ShopServerMark are still to be sent.
    bool shopServer = false;
    // The central store these sales go to (CentralSettings::target); rows it has not confirmed
    // are kept. Empty when there is none.
    QByteArray centralTarget;
};

// The sales database "DB/TESSRA.db" on one connection: Sales, SalesMaster and WeighUnitTable as
// the sale views read them, and what makes every sale stored exactly once:
//
// - UploadJournal, one row per scale whose account was stored but not yet confirmed cleared: how
//   many records that upload read and a digest of their places and bytes. A scale that was not
//   cleared answers the next upload with the same records at the same places first (and any new
//   ones after them); when the head of a new upload matches the digest those records are known
//   and skipped, so a record read again is not stored twice, while two identical sales at
//   different places are two sales. A head that does not match means the scale was cleared after
//   all: every record is new. The row goes when the scale confirms its clear.
// - SalesOutbox, ranges of Sales rows that a later step still has to deliver (step "files": the
//   account files of a run that finished). The purge never deletes them.
// - ShopServerMark, the highest Sales row the shop server acknowledged in the TCP/IP exchange:
//   every later row is still to be sent, so an exchange that breaks off leaves the rest for the
//   next one and no sale reaches the server twice.
//
// Every statement is prepared with bound values; date-times are kept as "yyyy-mm-dd hh:mm:ss",
// reals as the value of their general form with 15 significant digits, texts as the bytes of the
// legacy code page. The file is in WAL mode with full syncs: a commit has reached the disk before
// the scale is told to clear. Not thread-safe: one owner (the SalesWriter's thread) uses it.
class SalesDatabase
{
    struct Private;

public:
    static constexpr char FilesStep[] = "files";

    // Opens path, making its folder and the file when missing, creates missing tables and indexes,
    // adds the columns older files lack and fills the unit table. Throws std::runtime_error.
    explicit SalesDatabase(const QString& path);
    ~SalesDatabase();
    SalesDatabase(const SalesDatabase&) = delete;
    SalesDatabase& operator=(const SalesDatabase&) = delete;

    const QString& path() const;

    // Deletes the sales whose sale time is before the day keepDays days before today, except
    // those still to be delivered (account files, the shop server, the central store); keepDays
    // 0 keeps every sale. The newest row of each table is never deleted, so a row number is never
    // given twice and the marks that count rows stay true. Returns the rows deleted.
    int purge(const QDate& today, int keepDays, const SalesPurgeKeeps& keeps = {});

    // One scale's upload stored in one transaction with the scale's journal row: begun, given the
    // records in the order the upload read them (each stored as it comes, unless it belongs to the
    // head an earlier upload may have stored), then committed. Destroyed before its commit, it
    // leaves the database as it was. Throws std::runtime_error. While one is open, the connection
    // is in its transaction: nothing else may use it.
    class UploadStore
    {
    public:
        UploadStore(SalesDatabase& database, const QByteArray& scaleId, AccountLayout layout, AccountDecoding decoding,
                    const DepartmentTable& departments);
        ~UploadStore();
        UploadStore(const UploadStore&) = delete;
        UploadStore& operator=(const UploadStore&) = delete;

        void add(quint32 place, QByteArrayView record);
        // What the records given so far came to; the head an earlier upload may have stored is
        // not counted until it is settled.
        const StoredBatch& soFar() const;
        StoredBatch commit();

    private:
        struct State;
        Private& d() const;
        std::unique_ptr<State> s;
    };

    // Stores the records of one scale's upload that earlier uploads did not store, in one
    // transaction with the scale's journal row: all or nothing.
    StoredBatch store(const UploadBatch& batch, const DepartmentTable& departments);
    // The scale confirmed that its account is cleared: its journal row goes.
    void forgetUpload(const QByteArray& scaleId);

    // The sales still waiting for the account files, one entry per stored batch, oldest first.
    QList<PendingAccounts> pendingAccounts();
    // These rows reached the account files of a run that finished.
    void delivered(const QList<PendingSales>& rows);

    // The sales the shop server has not acknowledged, in the order stored.
    QList<ShopServerSale> shopServerPending();
    // The server acknowledged the sale of this row (and so every earlier one).
    void shopServerAcknowledged(qint64 id);

    // The connection itself, for the parts that keep tables of their own in the file (the
    // central store's outbox).
    SQLite::Database& connection();

    // The journal row of a scale: records and digest; nothing when there is none.
    std::optional<std::pair<qsizetype, QByteArray>> journal(const QByteArray& scaleId);

private:
    std::unique_ptr<Private> d;
};
