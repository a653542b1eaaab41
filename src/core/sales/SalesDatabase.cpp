/*
 * Keeps scale sales in an SQLite file. Opening the file creates or upgrades the schema. An upload
 * store writes one scale's decoded records in one immediate transaction. Later calls hand stored
 * rows on to the account files and the shop server, and purge old rows. Each upload is
 * fingerprinted per scale in UploadJournal by record count and by a digest over places and record
 * bytes, so a scale that resends its previous upload at the head of a new one has those records
 * skipped rather than stored twice. Standard-layout rows wait as Sales ID ranges in SalesOutbox
 * until delivered removes them, and purge keeps them meanwhile.
 */
#include "SalesDatabase.h"

#include "AccountTime.h"
#include "DepartmentTable.h"

#include "images/WeightUnits.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The schema for a new file. For an older file, addLaterColumns adds the tail columns by looking
// for the LaterColumns texts inside this stored SQL, so those texts must appear here word for
// word.
constexpr char CreateSales[] =
    "CREATE TABLE if not exists Sales(ID INTEGER PRIMARY KEY, ScaleId varchar(30) NULL, User integer, Lfcode integer, "
    "PluName varchar(40), UnitPrice DECIMAL, WeightUnit integer, TotalPrice DECIMAL, Weight DECIMAL, Saletime datetime, "
    "OnlineTime datetime, rebate integer, quantity integer, Clerk integer, PackWeight DECIMAL, ErrorWeight DECIMAL, "
    "SerialNum integer, GstRounding DECIMAL, DeptId integer, CGST DECIMAL, CGSTMoney DECIMAL, SGST DECIMAL, "
    "SGSTMoney DECIMAL, TickNo varchar(25))";
constexpr char CreateUnits[] = "CREATE TABLE if not exists WeighUnitTable(UnitId integer PRIMARY KEY, UnitName varchar(10))";
constexpr char CreateSalesMaster[] =
    "CREATE TABLE if not exists SalesMaster(ID INTEGER PRIMARY KEY, ScaleIp varchar(30) NULL, TickNo varchar(25), "
    "Saletime datetime, TotalMoney DECIMAL, CGSTMoney DECIMAL, SGSTMoney DECIMAL, RoundingMoney DECIMAL, Weight DECIMAL)";
// Holds one row per scale: the record count and digest of that scale's last upload.
constexpr char CreateJournal[] =
    "CREATE TABLE if not exists UploadJournal(ScaleId varchar(30) PRIMARY KEY, RecordCount integer, Digest blob, Saved datetime)";
// Holds Sales ID ranges still waiting for a step. The key (Step, FirstId) is also how delivered
// finds a range.
constexpr char CreateOutbox[] =
    "CREATE TABLE if not exists SalesOutbox(Step varchar(20), FirstId integer, LastId integer, ScaleId varchar(30), "
    "PRIMARY KEY(Step, FirstId))";
// The highest Sales row the shop server has acknowledged; one row. A new table starts at the
// rows already stored, so turning the exchange on does not send the shop weeks of old sales.
constexpr char CreateShopServerMark[] = "CREATE TABLE if not exists ShopServerMark(LastId integer)";
// accountOf reads these by position, so the order here and there must match.
constexpr char SaleColumns[] = "ScaleId,User,Lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,Saletime,OnlineTime,"
                               "rebate,quantity,Clerk";

// The columns older files lack, added in this order.
constexpr const char* LaterColumns[] = { "PackWeight DECIMAL", "ErrorWeight DECIMAL", "SerialNum integer", "GstRounding DECIMAL",
                                         "DeptId integer",     "CGST DECIMAL",        "CGSTMoney DECIMAL", "SGST DECIMAL",
                                         "SGSTMoney DECIMAL",  "TickNo varchar(25)" };

// Thirteen placeholders, bound in the order of SaleBinder::head with OnlineTime.
constexpr char InsertStandard[] = "insert into Sales(ScaleId,user,lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,saletime,"
                                  "OnlineTime,rebate,quantity,Clerk) values(?,?,?,?,?,?,?,?,?,?,?,?,?)";
// OnlineTime is a literal null, so the binder's head skips it.
constexpr char InsertKestrel[] = "insert into Sales(ScaleId,user,lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,saletime,"
                                 "OnlineTime,rebate,quantity,Clerk,PackWeight,ErrorWeight,SerialNum) "
                                 "values(?,?,?,?,?,?,?,?,?,null,?,?,?,?,?,?)";
constexpr char InsertTicketItem[] = "insert into Sales(ScaleId,user,lfcode,PluName,UnitPrice,WeightUnit,TotalPrice,Weight,saletime,"
                                    "OnlineTime,rebate,quantity,Clerk,SerialNum,GstRounding,DeptId,CGST,CGSTMoney,SGST,SGSTMoney,TickNo) "
                                    "values(?,?,?,?,?,?,?,?,?,null,?,?,?,?,?,?,?,?,?,?,?)";
// Sums the weights of the items already stored for that scale and ticket. Null weights count as 0,
// and no items give 0.
constexpr char TicketWeight[] = "Select ifnull(sum(ifnull(Weight,0)),0) as Weight from Sales where ScaleId=? and TickNo=?";
constexpr char InsertTicket[] =
    "insert into SalesMaster(ScaleIp,TickNo,Saletime,TotalMoney,CGSTMoney,SGSTMoney,RoundingMoney,Weight) values(?,?,?,?,?,?,?,?)";

// A real as its general form with 15 significant digits reads back. Values decoded from records
// (an integer over a power of ten) already are; only computed ones (sums) change.
double storedReal(double value)
{
    // A fast path for values that are exact thousandths. 0.1+0.2 misses it, because 300/1000 is
    // 0.3, not 0.30000000000000004. The general form then turns that value into 0.3.
    const double scaled = value * 1000.0;
    // Keeps scaled below 2^53 so nearbyint is exact. NaN and infinities fail this test and fall
    // through.
    if (std::fabs(scaled) < 1e15) {
        const double thousandths = std::nearbyint(scaled);
        if (thousandths / 1000.0 == value)
            return value == 0.0 ? 0.0 : value;
    }
    // NaN and infinities are stored as 0.
    if (!std::isfinite(value))
        return 0.0;
    char buffer[40];
    // Forty bytes hold 15 digits plus a sign, a point and an exponent.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    double result = 0.0;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

// Half away from zero to 2 decimals, the way ticket tax amounts are rounded.
double roundMoney(double value)
{
    // The tiny surplus over 0.5 absorbs representation error. 2.675*100 is 267.49999999999997,
    // which becomes 268.00000001, truncates to 268 and gives 2.68. For -2.675 the result is -2.68.
    const double magnitude = std::trunc(std::fabs(value) * 100.0 + 0.50000001) / 100.0;
    return value < 0 ? -magnitude : magnitude;
}

QByteArray ticketNumber(const TNewAccount& a)
{
    // Ticket items and the ticket total of one sale share this number. For example, SerialNum 42
    // adds "00042". A longer serial is kept whole.
    return AccountTime::formatCompact(a.saletime) + QByteArray::number(a.SerialNum).rightJustified(5, '0');
}

void addToDigest(QCryptographicHash& hash, quint32 place, QByteArrayView record)
{
    // The place goes first as four little-endian bytes, so equal records at different places give
    // different digests. For example, place 0x102 adds 02 01 00 00.
    const char bytes[4] = { static_cast<char>(place & 0xFF), static_cast<char>(place >> 8 & 0xFF), static_cast<char>(place >> 16 & 0xFF),
                            static_cast<char>(place >> 24) };
    hash.addData(QByteArrayView(bytes, 4));
    hash.addData(record);
}

constexpr QCryptographicHash::Algorithm DigestAlgorithm = QCryptographicHash::Blake2b_256;

QByteArray textOf(const SQLite::Column& column)
{
    // Returns the bytes as stored, with no code page conversion.
    return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
}

double dateOf(const SQLite::Column& column);

// A sale as the account files have it, from the SaleColumns of a row starting at column first.
TNewAccount accountOf(SQLite::Statement& rows, int first)
{
    // Reads columns by position from first on, in SaleColumns order. shopServerPending passes 1 to
    // skip its leading ID.
    TNewAccount a;
    a.ScaleId = textOf(rows.getColumn(first + 0));
    a.user = rows.getColumn(first + 1).getInt();
    a.lfcode = rows.getColumn(first + 2).getInt();
    a.PluName = textOf(rows.getColumn(first + 3));
    a.UnitPrice = rows.getColumn(first + 4).getDouble();
    a.WeightUnit = rows.getColumn(first + 5).getInt();
    a.TotalPrice = rows.getColumn(first + 6).getDouble();
    a.Weight = rows.getColumn(first + 7).getDouble();
    a.saletime = dateOf(rows.getColumn(first + 8));
    a.OnlineTime = dateOf(rows.getColumn(first + 9));
    a.rebate = rows.getColumn(first + 10).getInt();
    a.quantity = rows.getColumn(first + 11).getInt();
    a.Clerk = rows.getColumn(first + 12).getInt();
    return a;
}

double dateOf(const SQLite::Column& column)
{
    // A null or unreadable time gives 0.0 rather than failing the row.
    return column.isNull() ? 0.0 : AccountTime::parseDatabase(textOf(column)).value_or(0.0);
}

// The common head of the three Sales inserts: ScaleId .. saletime, then OnlineTime for the
// standard insert (the others have null there), rebate, quantity, Clerk.
struct SaleBinder {
    // Binds with bindNoCopy, so the binder and the account's byte arrays must stay alive until the
    // statement has run. That is why the time texts live in the binder's own buffers.
    SQLite::Statement& s;
    const TNewAccount& a;
    char saletime[AccountTime::DatabaseFormLength + 1];
    char onlineTime[AccountTime::DatabaseFormLength + 1];
    // The next placeholder, starting at 1. Each bind advances it, so the call order is the
    // placeholder order.
    int next = 1;

    void text(const QByteArray& value) { s.bindNoCopy(next++, value.constData()); }
    void integer(qint64 value) { s.bind(next++, static_cast<int64_t>(value)); }
    // Every real passes through storedReal before it is bound.
    void real(double value) { s.bind(next++, storedReal(value)); }

    void head(bool withOnlineTime)
    {
        text(a.ScaleId);
        integer(a.user);
        integer(a.lfcode);
        text(a.PluName);
        real(a.UnitPrice);
        integer(a.WeightUnit);
        real(a.TotalPrice);
        real(a.Weight);
        AccountTime::formatDatabase(a.saletime, saletime);
        s.bindNoCopy(next++, saletime);
        // Only the standard insert has a placeholder for OnlineTime.
        if (withOnlineTime) {
            AccountTime::formatDatabase(a.OnlineTime, onlineTime);
            s.bindNoCopy(next++, onlineTime);
        }
        integer(a.rebate);
        integer(a.quantity);
        integer(a.Clerk);
    }
};

// Leaves a kept statement ready for its next use, also when its step failed.
struct ResetAfterUse {
    SQLite::Statement& statement;
    // tryReset reports failure by its return value instead of throwing, so this destructor can run
    // while an exception unwinds.
    ~ResetAfterUse() { statement.tryReset(); }
};

void runStatement(SQLite::Statement& statement)
{
    const ResetAfterUse reset { statement };
    // exec throws when the step fails, and the reset still runs.
    statement.exec();
}

} // namespace

void UploadBatch::add(quint32 place, QByteArrayView record)
{
    const qsizetype start = records.size();
    // Each record takes exactly SaleRecord::Size bytes: a longer one is cut and a shorter one is
    // padded with zero bytes. places grows in step, one entry per record.
    records.append(record.first(std::min<qsizetype>(record.size(), SaleRecord::Size)));
    records.resize(start + SaleRecord::Size, '\0');
    places.append(place);
}

struct SalesDatabase::Private {
    struct Statements {
        // Prepared only after createSchema, because preparing against a missing table or column
        // fails. That is why Private holds these in an optional.
        explicit Statements(SQLite::Database& db)
            : insertStandard(db, InsertStandard)
            , insertKestrel(db, InsertKestrel)
            , insertTicketItem(db, InsertTicketItem)
            , ticketWeight(db, TicketWeight)
            , insertTicket(db, InsertTicket)
            , journalRead(db, "select RecordCount, Digest from UploadJournal where ScaleId=?")
            , journalWrite(db, "insert or replace into UploadJournal(ScaleId,RecordCount,Digest,Saved) values(?,?,?,?)")
            , journalDelete(db, "delete from UploadJournal where ScaleId=?")
            , outboxAdd(db, "insert into SalesOutbox(Step,FirstId,LastId,ScaleId) values(?,?,?,?)")
            , outboxDelete(db, "delete from SalesOutbox where Step=? and FirstId=?")
        {
        }
        SQLite::Statement insertStandard;
        SQLite::Statement insertKestrel;
        SQLite::Statement insertTicketItem;
        SQLite::Statement ticketWeight;
        SQLite::Statement insertTicket;
        SQLite::Statement journalRead;
        SQLite::Statement journalWrite;
        SQLite::Statement journalDelete;
        SQLite::Statement outboxAdd;
        SQLite::Statement outboxDelete;
    };

    explicit Private(const QString& file) : path(file), db(open(file))
    {
        createSchema();
        // db is declared before statements, so it already exists here.
        statements.emplace(db);
    }

    static SQLite::Database open(const QString& file)
    {
        const QFileInfo info(file);
        if (!QDir().mkpath(info.absolutePath()))
            throw std::runtime_error(QStringLiteral("%1: cannot create the folder").arg(QDir::toNativeSeparators(info.absolutePath())).toStdString());
        SQLite::Database db(QFile::encodeName(file).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Waits up to 10 s for locks held by other connections before a statement fails as busy.
        db.setBusyTimeout(10000);
        // WAL lets readers go on while an upload transaction writes.
        db.exec("PRAGMA journal_mode=WAL");
        db.exec("PRAGMA synchronous=FULL");
        return db;
    }

    void createSchema()
    {
        db.exec(CreateSales);
        db.exec("CREATE INDEX if not exists Sales_Saletime on Sales(Saletime)");
        db.exec("CREATE INDEX if not exists Sales_ScaleId on Sales(ScaleId)");
        db.exec(CreateUnits);
        fillUnits();
        db.exec(CreateSalesMaster);
        db.exec("CREATE INDEX if not exists SalesMaster_TickNo on SalesMaster(TickNo)");
        db.exec("CREATE INDEX if not exists SalesMaster_ScaleIp on SalesMaster(ScaleIp)");
        db.exec("CREATE INDEX if not exists SalesMaster_Saletime on SalesMaster(Saletime)");
        addLaterColumns();
        db.exec("CREATE INDEX if not exists Sales_TickNo on Sales(TickNo)");
        db.exec(CreateJournal);
        db.exec(CreateOutbox);
        db.exec(CreateShopServerMark);
        // Inserts the single mark row only when the table is empty, starting it at the highest
        // Sales ID, or 0 for no rows.
        db.exec("insert into ShopServerMark(LastId) select ifnull((select max(ID) from Sales),0) "
                "where not exists(select 1 from ShopServerMark)");
    }

    // Thirteen unit rows, unless the table has at least that many whatever they hold. A failure
    // leaves the table as it was; the next start tries again.
    void fillUnits()
    {
        SQLite::Statement count(db, "select count(*) cnt from WeighUnitTable ");
        // Any table with at least WeightUnits::Count rows is left untouched.
        if (count.executeStep() && count.getColumn(0).getInt() >= WeightUnits::Count)
            return;
        try {
            SQLite::Transaction transaction(db);
            // Clearing and refilling run in one transaction. A thrown SQLite error rolls both back
            // and is swallowed.
            db.exec("delete from WeighUnitTable");
            SQLite::Statement insert(db, " insert into WeighUnitTable(UnitId,UnitName) values(?,?) ");
            for (int unit = 0; unit < WeightUnits::Count; ++unit) {
                insert.bind(1, unit);
                insert.bindNoCopy(2, WeightUnits::unit(unit).text);
                runStatement(insert);
            }
            transaction.commit();
        } catch (const SQLite::Exception&) {
        }
    }

    void addLaterColumns()
    {
        // LIKE compares the column definition text with the table's stored SQL, ignoring ASCII
        // case. ALTER appends each added column to that SQL, so the next start finds it.
        SQLite::Statement lookUp(db, "select name from sqlite_master where name=? and sql like ?");
        for (const char* column : LaterColumns) {
            lookUp.bind(1, "Sales");
            lookUp.bind(2, std::string("%") + column + "%");
            const bool present = lookUp.executeStep();
            // Reset before the next bind, and before the ALTER runs.
            lookUp.tryReset();
            if (!present)
                db.exec(std::string("ALTER  TABLE Sales add ") + column);
        }
    }

    qint64 insertStandard(const TNewAccount& a)
    {
        SaleBinder bind { statements->insertStandard, a, {}, {} };
        bind.head(true);
        runStatement(statements->insertStandard);
        // The row id feeds the outbox range of the upload.
        return db.getLastInsertRowid();
    }

    void insertKestrel(const TNewAccount& a)
    {
        SaleBinder bind { statements->insertKestrel, a, {}, {} };
        bind.head(false);
        // The Kestrel tail follows the head: PackWeight, ErrorWeight, SerialNum.
        bind.real(a.PackWeight);
        bind.real(a.ErrorWeight);
        bind.integer(a.SerialNum);
        runStatement(statements->insertKestrel);
    }

    void insertTicketRecord(const TNewAccount& a, const DepartmentTable& departments)
    {
        const QByteArray tickNo = ticketNumber(a);
        // Items and the ticket total arrive as records. The total carries TicketTotalPlu.
        if (a.lfcode != SaleRecord::TicketTotalPlu) {
            // An unknown department gives zero rates and zero tax amounts.
            const Department* department = departments.find(a.DeptId);
            const double cgst = department ? department->CGST : 0.0;
            const double sgst = department ? department->SGST : 0.0;
            SaleBinder bind { statements->insertTicketItem, a, {}, {} };
            bind.head(false);
            bind.integer(a.SerialNum);
            bind.real(a.GstRounding);
            bind.integer(a.DeptId);
            bind.real(cgst);
            // Each tax amount is computed per item. TotalPrice 12.35 at 9 gives 1.1115, which
            // rounds to 1.11.
            bind.real(roundMoney(a.TotalPrice * cgst / 100.0));
            bind.real(sgst);
            bind.real(roundMoney(a.TotalPrice * sgst / 100.0));
            bind.text(tickNo);
            runStatement(statements->insertTicketItem);
            return;
        }
        // The total's weight is the sum of the items already stored, so items must precede their
        // total in the upload.
        SQLite::Statement& sum = statements->ticketWeight;
        double weight = 0.0;
        {
            const ResetAfterUse reset { sum };
            sum.bindNoCopy(1, a.ScaleId.constData());
            sum.bindNoCopy(2, tickNo.constData());
            if (sum.executeStep())
                weight = sum.getColumn(0).getDouble();
        }
        SQLite::Statement& insert = statements->insertTicket;
        char saletime[AccountTime::DatabaseFormLength + 1];
        AccountTime::formatDatabase(a.saletime, saletime);
        insert.bindNoCopy(1, a.ScaleId.constData());
        insert.bindNoCopy(2, tickNo.constData());
        insert.bindNoCopy(3, saletime);
        // The total's tax and rounding amounts come from the record as they are. They are not
        // recomputed from the items.
        insert.bind(4, storedReal(a.TotalPrice));
        insert.bind(5, storedReal(a.CGSTAmount));
        insert.bind(6, storedReal(a.SGSTAmount));
        insert.bind(7, storedReal(a.GstRounding));
        insert.bind(8, storedReal(weight));
        runStatement(insert);
    }

    // Returns the scale's last RecordCount and Digest, or nothing when it has no row.
    std::optional<std::pair<qsizetype, QByteArray>> journal(const QByteArray& scaleId)
    {
        SQLite::Statement& read = statements->journalRead;
        const ResetAfterUse reset { read };
        read.bindNoCopy(1, scaleId.constData());
        std::optional<std::pair<qsizetype, QByteArray>> row;
        if (read.executeStep())
            row.emplace(read.getColumn(0).getInt64(), textOf(read.getColumn(1)));
        return row;
    }

    QString path;
    SQLite::Database db;
    std::optional<Statements> statements;
};

SalesDatabase::SalesDatabase(const QString& path) : d(std::make_unique<Private>(path)) {}

SalesDatabase::~SalesDatabase() = default;

SQLite::Database& SalesDatabase::connection()
{
    return d->db;
}

const QString& SalesDatabase::path() const
{
    return d->path;
}

int SalesDatabase::purge(const QDate& today, int keepDays, const SalesPurgeKeeps& keeps)
{
    // A non-positive keepDays deletes nothing.
    if (keepDays <= 0)
        return 0;
    // Before the central store has confirmed anything its mark is not there: every row waits.
    const bool central = !keeps.centralTarget.isEmpty();
    // With a central target but no CentralMark table, nothing has been confirmed, so nothing is
    // deleted.
    if (central && !d->db.tableExists("CentralMark"))
        return 0;
    // The cut-off is midnight at the start of the day keepDays before today. Rows before it are
    // candidates.
    const std::string cutOff = today.addDays(-keepDays).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toStdString();
    const auto centralKept = [&](const char* markColumn) {
        // This adds a condition keeping rows above the highest mark recorded for the target.
        return central ? std::string(" and SaleNo<=(select ifnull(max(") + markColumn + "),0) from CentralMark where Target=?)" : std::string();
    };
    SQLite::Transaction transaction(d->db);
    // The row with the highest ID is always kept. SQLite gives a new row max(ID)+1, so IDs keep
    // rising, which the outbox ranges and the shop server mark rely on. Rows inside any outbox
    // range are kept too.
    SQLite::Statement sales(d->db, "delete from Sales where Saletime<? and ID<(select max(ID) from Sales) and not exists "
                                   "(select 1 from SalesOutbox o where Sales.ID between o.FirstId and o.LastId)"
                                       + std::string(keeps.shopServer ? " and ID<=(select ifnull(max(LastId),0) from ShopServerMark)" : "")
                                       + centralKept("SalesNo"));
    // The cut-off is placeholder 1. The central target, when there is one, is placeholder 2.
    sales.bind(1, cutOff);
    if (central)
        sales.bind(2, keeps.centralTarget.toStdString());
    int deleted = sales.exec();
    SQLite::Statement tickets(d->db, "delete from SalesMaster where Saletime<? and ID<(select max(ID) from SalesMaster)" + centralKept("MasterNo"));
    tickets.bind(1, cutOff);
    if (central)
        tickets.bind(2, keeps.centralTarget.toStdString());
    deleted += tickets.exec();
    // Both tables are purged in one transaction, so the count covers both or neither.
    transaction.commit();
    return deleted;
}

struct SalesDatabase::UploadStore::State {
    // An IMMEDIATE transaction takes the write lock at once. The whole upload lands at commit, or
    // is rolled back if the store is destroyed first.
    State(SalesDatabase::Private& d, const QByteArray& scaleId, AccountLayout layout, AccountDecoding decoding, const DepartmentTable& departments)
        : d(d)
        , transaction(d.db, SQLite::TransactionBehavior::IMMEDIATE)
        , departments(departments)
        , all(DigestAlgorithm)
        , head(DigestAlgorithm)
    {
        heldBack.ScaleId = scaleId;
        heldBack.layout = layout;
        heldBack.decoding = std::move(decoding);
        account.ScaleId = scaleId;
        // A journal row counting zero records is treated as no row, so nothing is held back.
        known = d.journal(scaleId);
        if (known && known->first == 0)
            known.reset();
    }

    void insert(QByteArrayView record)
    {
        // Every record is decoded into the same reused account. Records isTaken rejects are
        // dropped uncounted.
        SaleRecord::decode(record.data(), heldBack.layout, heldBack.decoding, account);
        if (!SaleRecord::isTaken(account, heldBack.layout))
            return;
        switch (heldBack.layout) {
        case AccountLayout::Standard:
            // Only standard rows are tracked by ID for the outbox and returned as account lines.
            lastId = d.insertStandard(account);
            if (firstId == 0)
                firstId = lastId;
            result.accountLines.append(account);
            break;
        case AccountLayout::Kestrel:
            d.insertKestrel(account);
            break;
        case AccountLayout::Singapore:
            d.insertTicketRecord(account, departments);
            break;
        }
        ++result.stored;
    }

    // The records held back while the journal's head was still open, stored or skipped.
    void settleHead(bool knownBefore)
    {
        // On a match the head was stored by the earlier upload: it is only counted. Otherwise its
        // records are stored now, in order.
        if (knownBefore)
            result.storedBefore = heldBack.count();
        else
            for (qsizetype i = 0; i < heldBack.count(); ++i)
                insert(heldBack.record(i));
        heldBack.records.clear();
        heldBack.places.clear();
        // With known gone, every later record goes straight to insert.
        known.reset();
    }

    SalesDatabase::Private& d;
    SQLite::Transaction transaction;
    const DepartmentTable& departments;
    std::optional<std::pair<qsizetype, QByteArray>> known; // the journal row, while the head is open
    UploadBatch heldBack; // the head's records until it is known whether they were stored before
    // all digests every record of this upload and becomes the new journal digest. head digests
    // only the held-back prefix for comparison with the old digest.
    QCryptographicHash all;
    QCryptographicHash head;
    TNewAccount account;
    qint64 firstId = 0;
    qint64 lastId = 0;
    StoredBatch result;
};

SalesDatabase::UploadStore::UploadStore(SalesDatabase& database, const QByteArray& scaleId, AccountLayout layout, AccountDecoding decoding,
                                        const DepartmentTable& departments)
    : s(std::make_unique<State>(*database.d, scaleId, layout, std::move(decoding), departments))
{
}

SalesDatabase::UploadStore::~UploadStore() = default;

void SalesDatabase::UploadStore::add(quint32 place, QByteArrayView record)
{
    // read counts every record, skipped ones too, and becomes the journal's new RecordCount.
    ++s->result.read;
    addToDigest(s->all, place, record);
    if (!s->known) {
        s->insert(record);
        return;
    }
    // A scale not cleared after an earlier upload sends that upload's records first: they are
    // held back until there are as many as the journal row counts and their digest tells.
    addToDigest(s->head, place, record);
    s->heldBack.add(place, record);
    // Take a journal count of 3. Records 1 to 3 are held, and at the third the head digest is
    // compared: equal means skip them, different means store them. Record 4 on is stored directly.
    if (s->heldBack.count() == s->known->first)
        s->settleHead(s->head.result() == s->known->second);
}

const StoredBatch& SalesDatabase::UploadStore::soFar() const
{
    return s->result;
}

StoredBatch SalesDatabase::UploadStore::commit()
{
    // Fewer records than the journal row counts: the scale was cleared after all.
    if (s->known)
        s->settleHead(false);
    // A firstId of 0 means no standard row was stored, so no outbox range is written.
    if (s->firstId != 0) {
        s->result.pending = PendingSales { s->firstId, s->lastId, s->heldBack.ScaleId };
        SQLite::Statement& outbox = d().statements->outboxAdd;
        outbox.bindNoCopy(1, FilesStep);
        outbox.bind(2, static_cast<int64_t>(s->firstId));
        outbox.bind(3, static_cast<int64_t>(s->lastId));
        outbox.bindNoCopy(4, s->heldBack.ScaleId.constData());
        runStatement(outbox);
    }

    SQLite::Statement& journal = d().statements->journalWrite;
    const QByteArray digest = s->all.result();
    const QByteArray saved = AccountTime::formatDatabase(AccountTime::fromDateTime(QDateTime::currentDateTime()));
    journal.bindNoCopy(1, s->heldBack.ScaleId.constData());
    journal.bind(2, static_cast<int64_t>(s->result.read));
    journal.bindNoCopy(3, digest.constData(), static_cast<int>(digest.size()));
    journal.bindNoCopy(4, saved.constData());
    runStatement(journal);

    // The outbox row, the journal row and the sales become visible together.
    s->transaction.commit();
    return std::move(s->result);
}

SalesDatabase::Private& SalesDatabase::UploadStore::d() const
{
    return s->d;
}

StoredBatch SalesDatabase::store(const UploadBatch& batch, const DepartmentTable& departments)
{
    // Runs one whole batch through an upload store, in batch order.
    UploadStore upload(*this, batch.ScaleId, batch.layout, batch.decoding, departments);
    for (qsizetype i = 0; i < batch.count(); ++i)
        upload.add(batch.places.at(i), batch.record(i));
    return upload.commit();
}

void SalesDatabase::forgetUpload(const QByteArray& scaleId)
{
    // Afterwards the scale's next upload is not compared with any earlier one.
    SQLite::Statement& forget = d->statements->journalDelete;
    forget.bindNoCopy(1, scaleId.constData());
    runStatement(forget);
}

QList<PendingAccounts> SalesDatabase::pendingAccounts()
{
    QList<PendingAccounts> pending;
    // Each waiting range is re-read with its Sales rows. purge keeps those rows while the range
    // waits.
    SQLite::Statement ranges(d->db, "select FirstId, LastId, ScaleId from SalesOutbox where Step=? order by FirstId");
    ranges.bind(1, FilesStep);
    while (ranges.executeStep())
        pending.append(PendingAccounts { { ranges.getColumn(0).getInt64(), ranges.getColumn(1).getInt64(), textOf(ranges.getColumn(2)) }, {} });
    SQLite::Statement rows(d->db, std::string("select ") + SaleColumns + " from Sales where ID between ? and ? order by ID");
    for (PendingAccounts& entry : pending) {
        rows.bind(1, static_cast<int64_t>(entry.rows.firstId));
        rows.bind(2, static_cast<int64_t>(entry.rows.lastId));
        while (rows.executeStep())
            entry.accounts.append(accountOf(rows, 0));
        // Reset before the next range's IDs are bound.
        rows.tryReset();
    }
    return pending;
}

QList<ShopServerSale> SalesDatabase::shopServerPending()
{
    QList<ShopServerSale> pending;
    // Returns every row above the mark, in ID order, with its ID so the caller can acknowledge it.
    SQLite::Statement rows(d->db, std::string("select ID,") + SaleColumns
                                      + " from Sales where ID>(select ifnull(max(LastId),0) from ShopServerMark) order by ID");
    while (rows.executeStep())
        pending.append(ShopServerSale { rows.getColumn(0).getInt64(), accountOf(rows, 1) });
    return pending;
}

void SalesDatabase::shopServerAcknowledged(qint64 id)
{
    // The mark only rises. Acknowledging 40 after 50 changes nothing.
    SQLite::Statement mark(d->db, "update ShopServerMark set LastId=? where LastId<?");
    mark.bind(1, static_cast<int64_t>(id));
    mark.bind(2, static_cast<int64_t>(id));
    runStatement(mark);
}

void SalesDatabase::delivered(const QList<PendingSales>& rows)
{
    SQLite::Transaction transaction(d->db);
    SQLite::Statement& remove = d->statements->outboxDelete;
    for (const PendingSales& range : rows) {
        // A range is found by step and FirstId, the outbox key. Its LastId plays no part.
        remove.bindNoCopy(1, FilesStep);
        remove.bind(2, static_cast<int64_t>(range.firstId));
        runStatement(remove);
    }
    transaction.commit();
}

std::optional<std::pair<qsizetype, QByteArray>> SalesDatabase::journal(const QByteArray& scaleId)
{
    return d->journal(scaleId);
}
