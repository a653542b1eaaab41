/*
 * Stores the extended custom barcodes as rows of one SQLite table through SQLiteCpp. load opens
 * the file read-only and checks the type of each row's numeric columns. It converts the format
 * text into code-page bytes and passes the rows to ExtendedBarcodes::completed, so callers always
 * get the full numbered set. save deletes and rewrites the whole table inside one transaction.
 * Both report any failure as "path: reason" in *error, which must therefore point to a string.
 */
#include "BarcodeSetFile.h"

#include "config/CodePage.h"
#include "config/FileNames.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFileInfo>

namespace BarcodeSetFile {

namespace {

constexpr char kTable[] = "BarcodeSet";
// The column names here must match the SELECT and INSERT statements below; the defaults only take
// effect for rows written by other programs.
constexpr char kCreate[] = "CREATE TABLE IF NOT EXISTS BarcodeSet ("
                           "BarcordNo INTEGER PRIMARY KEY, "
                           "BarcodeKind INTEGER NOT NULL DEFAULT 13, "
                           "barcodeFormat TEXT NOT NULL DEFAULT '', "
                           "QtyWeightoff INTEGER NOT NULL DEFAULT 0)";

std::string nativePath(const QString& path)
{
    return QFileInfo(path).absoluteFilePath().toStdString();
}

QString failure(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(path, reason);
}

bool isInteger(const SQLite::Column& column)
{
    // A NULL kind or offset is accepted: the kind then takes the default kind, and getInt reads a
    // NULL offset as 0.
    return column.isInteger() || column.isNull();
}

} // namespace

QString path(const QString& programFolder)
{
    return FileNames::findNoCase(programFolder, QLatin1String(FileName));
}

std::optional<QList<ExtendedBarcodeRecord>> load(const QString& path, QString* error)
{
    const QFileInfo info(path);
    // A missing file is not an error; the caller receives the complete set of empty records.
    if (!info.exists())
        return ExtendedBarcodes::completed({});
    if (!info.isFile()) {
        *error = failure(path, QStringLiteral("not a regular file"));
        return std::nullopt;
    }
    try {
        // Opened read-only, so loading never creates the file or the table.
        const SQLite::Database db(nativePath(path), SQLite::OPEN_READONLY);
        // A database without the table is treated the same as a missing file.
        if (!db.tableExists(kTable))
            return ExtendedBarcodes::completed({});
        SQLite::Statement query(db, "SELECT BarcordNo, BarcodeKind, barcodeFormat, QtyWeightoff FROM BarcodeSet "
                                    "ORDER BY BarcordNo");
        QList<ExtendedBarcodeRecord> records;
        while (query.executeStep()) {
            const SQLite::Column number = query.getColumn(0);
            const SQLite::Column kind = query.getColumn(1);
            const SQLite::Column offset = query.getColumn(3);
            // BarcordNo must be a real integer (NULL is rejected), while kind and offset may be
            // NULL; one text value anywhere aborts the whole load instead of skipping that row.
            if (!number.isInteger() || !isInteger(kind) || !isInteger(offset)) {
                *error = failure(path, QStringLiteral("record %1 holds a value that is not a number")
                                           .arg(QString::fromStdString(number.getString())));
                return std::nullopt;
            }
            ExtendedBarcodeRecord record;
            record.BarcordNo = number.getInt();
            record.BarcodeKind = kind.isNull() ? ExtendedBarcodes::DefaultKind : kind.getInt();
            // The format column is not type-checked; its stored text is read as UTF-8 and
            // converted to bytes of the installation's code page.
            record.barcodeFormat = CodePage::fromText(QString::fromStdString(query.getColumn(2).getString()));
            record.QtyWeightoff = offset.getInt();
            records.append(record);
        }
        // Numbers outside the range are dropped by completed, and for duplicate numbers the first
        // row in BarcordNo order wins.
        return ExtendedBarcodes::completed(records);
    } catch (const SQLite::Exception& exception) {
        *error = failure(path, QString::fromUtf8(exception.what()));
        return std::nullopt;
    }
}

bool save(const QString& path, const QList<ExtendedBarcodeRecord>& records, QString* error)
{
    const QFileInfo info(path);
    // A path that does not exist yet is allowed; OPEN_CREATE makes the file.
    if (info.exists() && !info.isFile()) {
        *error = failure(path, QStringLiteral("not a regular file"));
        return false;
    }
    try {
        SQLite::Database db(nativePath(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // If an exception leaves before commit, the transaction's destructor rolls back, so the
        // table is never left half-rewritten.
        SQLite::Transaction transaction(db);
        db.exec(kCreate);
        // Every earlier row is removed, so afterwards the table holds exactly the given records.
        db.exec("DELETE FROM BarcodeSet");
        SQLite::Statement insert(db, "INSERT INTO BarcodeSet (BarcordNo, BarcodeKind, barcodeFormat, QtyWeightoff) "
                                     "VALUES (?, ?, ?, ?)");
        // Two records with the same BarcordNo break the primary key; the exception rolls
        // everything back and save returns false.
        for (const ExtendedBarcodeRecord& record : records) {
            insert.bind(1, record.BarcordNo);
            insert.bind(2, record.BarcodeKind);
            insert.bind(3, CodePage::toText(record.barcodeFormat).toStdString());
            insert.bind(4, record.QtyWeightoff);
            insert.exec();
            // reset lets the same prepared statement run again with the next record's bindings.
            insert.reset();
        }
        transaction.commit();
        return true;
    } catch (const SQLite::Exception& exception) {
        *error = failure(path, QString::fromUtf8(exception.what()));
        return false;
    }
}

} // namespace BarcodeSetFile
