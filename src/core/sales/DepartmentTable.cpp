/*
 * Converts the department settings between an in-memory list with an id index, a SQLite file and
 * CSV text. load reads every row ordered by DeptId and save replaces all rows inside one immediate
 * transaction. fromCsv splits each non-blank line, skips a header on the first one, checks the
 * fields with parseLine and rejects a repeated DeptId; toCsv writes the list back, quoting names
 * where needed. Every fault surfaces as a SalesFileError with the file, line, message key and
 * offending value.
 */
#include "DepartmentTable.h"

#include "SalesFileError.h"

#include "config/FileRead.h"
#include "config/TextRules.h"
#include "images/DataText.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Used only when writing; reading recognises a header by its first field alone.
const QByteArray Header = "DeptId,DeptName,IsPrintDeptId,IsPrintDeptName,CGST,SGST";
constexpr int FieldCount = 6;

constexpr char CreateTable[] = "CREATE TABLE if not exists Deptment(DeptId integer PRIMARY KEY, DeptName varchar(14), "
                               "IsPrintDeptId boolean, IsPrintDeptName boolean, CGST DECIMAL, SGST DECIMAL)";

// The fields of a CSV line; nothing when a quoted field is not closed.
std::optional<QList<QByteArray>> splitCsv(QByteArrayView line)
{
    // A quoted field keeps everything inside its quotes and drops what follows up to the comma; an
    // unquoted one is trimmed. E.g. ` "a,""b"" " x,2` gives `a,"b" ` and `2`.
    QList<QByteArray> fields;
    qsizetype i = 0;
    while (true) {
        QByteArray field;
        const QByteArrayView rest = DataText::trimmedView(line.sliced(i));
        if (rest.startsWith('"')) {
            i = line.size() - rest.size() + 1;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field += line[i++];
            }
            if (!closed)
                return std::nullopt;
            while (i < line.size() && line[i] != ',')
                ++i;
        } else {
            const qsizetype comma = line.indexOf(',', i);
            const qsizetype end = comma < 0 ? line.size() : comma;
            field = TextRules::trimmed(line.sliced(i, end - i));
            i = end;
        }
        fields.append(field);
        // A trailing comma yields a last empty field: "1," gives "1" and "".
        if (i >= line.size())
            return fields;
        ++i; // the comma
    }
}

QByteArray csvField(const QByteArray& text)
{
    // Names with a comma, a quote or blanks at either end are quoted so that splitCsv's trimming
    // of unquoted fields keeps them: Fish "A" becomes "Fish ""A""".
    const bool quoted = text.contains(',') || text.contains('"') || text != TextRules::trimmed(text);
    if (!quoted)
        return text;
    QByteArray escaped = text;
    escaped.replace("\"", "\"\"");
    return '"' + escaped + '"';
}

bool parseFlag(const QByteArray& text, bool& flag)
{
    // Case-insensitive; an empty field is false, so a flag left out at the end reads as 0.
    const QByteArray lower = TextRules::asciiLower(text);
    if (lower.isEmpty() || lower == "0" || lower == "false" || lower == "no") {
        flag = false;
        return true;
    }
    if (lower == "1" || lower == "true" || lower == "yes") {
        flag = true;
        return true;
    }
    return false;
}

bool parseRate(const QByteArray& text, double& rate)
{
    // Empty is 0; otherwise a decimal from 0 to 100 inclusive.
    if (text.isEmpty()) {
        rate = 0;
        return true;
    }
    const std::optional<double> value = DataText::parseDecimal(text);
    if (!value || *value < 0 || *value > 100)
        return false;
    rate = *value;
    return true;
}

Department parseLine(const QList<QByteArray>& fields, const QString& fileName, qint64 line)
{
    // The detail shows the extra fields joined by commas.
    if (fields.size() > FieldCount)
        throw SalesFileError(fileName, line, "sDeptTooManyFields", fields.mid(FieldCount).join(','));
    Department d;
    // splitCsv returns at least one field, so field 0 exists; value() gives an empty field for any
    // left out, which the checks below read as 0 or false.
    const std::optional<int> id = TextRules::parseInteger(fields.at(0));
    if (!id || *id < 0)
        throw SalesFileError(fileName, line, "sDeptBadNumber", fields.at(0));
    d.DeptId = *id;
    const QByteArray name = fields.value(1);
    // Counted in bytes.
    if (name.size() > DepartmentTable::NameLimit)
        throw SalesFileError(fileName, line, "sDeptNameTooLong", name);
    d.DeptName = name;
    if (!parseFlag(fields.value(2), d.IsPrintDeptId))
        throw SalesFileError(fileName, line, "sDeptBadFlag", fields.value(2));
    if (!parseFlag(fields.value(3), d.IsPrintDeptName))
        throw SalesFileError(fileName, line, "sDeptBadFlag", fields.value(3));
    if (!parseRate(fields.value(4), d.CGST))
        throw SalesFileError(fileName, line, "sDeptBadRate", fields.value(4));
    if (!parseRate(fields.value(5), d.SGST))
        throw SalesFileError(fileName, line, "sDeptBadRate", fields.value(5));
    return d;
}

} // namespace

DepartmentTable::DepartmentTable(QList<Department> departments) : FDepartments(std::move(departments))
{
    // A repeated id would overwrite its index entry, so find would return its last occurrence.
    for (qsizetype i = 0; i < FDepartments.size(); ++i)
        FIndex.insert(FDepartments.at(i).DeptId, i);
}

const Department* DepartmentTable::find(qint32 deptId) const
{
    const auto it = FIndex.constFind(deptId);
    // The pointer stays valid only while this table lives unchanged.
    return it == FIndex.cend() ? nullptr : &FDepartments.at(*it);
}

DepartmentTable DepartmentTable::load(const QString& path)
{
    const QFileInfo info(path);
    // A missing file is an empty table; a path that exists but is not a regular file throws.
    if (!info.exists())
        return {};
    if (!info.isFile())
        throw SalesFileError(path, 0, FileRead::NotRegularKey);
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "select DeptId,DeptName,IsPrintDeptId,IsPrintDeptName,CGST,SGST from Deptment order by DeptId");
        QList<Department> departments;
        while (query.executeStep()) {
            Department d;
            d.DeptId = query.getColumn(0).getInt();
            // Read as a blob so the name's bytes come back unconverted.
            d.DeptName = QByteArray(static_cast<const char*>(query.getColumn(1).getBlob()), query.getColumn(1).getBytes());
            d.IsPrintDeptId = query.getColumn(2).getInt() != 0;
            d.IsPrintDeptName = query.getColumn(3).getInt() != 0;
            d.CGST = query.getColumn(4).getDouble();
            d.SGST = query.getColumn(5).getDouble();
            departments.append(d);
        }
        return DepartmentTable(std::move(departments));
    } catch (const SQLite::Exception& e) {
        throw SalesFileError(path, 0, "sDeptSetUnreadable", e.what());
    }
}

void DepartmentTable::save(const QString& path) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw SalesFileError(path, 0, "sFileWriteError");
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(CreateTable);
        // IMMEDIATE takes the write lock at once; if any statement throws, the transaction is
        // rolled back as it goes out of scope, keeping the old rows.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        db.exec("delete from Deptment");
        SQLite::Statement insert(db, "insert into Deptment(DeptId,DeptName,IsPrintDeptId,IsPrintDeptName,CGST,SGST) values(?,?,?,?,?,?)");
        for (const Department& d : FDepartments) {
            insert.bind(1, d.DeptId);
            insert.bindNoCopy(2, d.DeptName.constData());
            insert.bind(3, d.IsPrintDeptId ? 1 : 0);
            insert.bind(4, d.IsPrintDeptName ? 1 : 0);
            insert.bind(5, d.CGST);
            insert.bind(6, d.SGST);
            insert.exec();
            // Reset so the same statement can be bound for the next department.
            insert.reset();
        }
        transaction.commit();
    } catch (const SQLite::Exception& e) {
        throw SalesFileError(path, 0, "sFileWriteError", e.what());
    }
}

DepartmentTable DepartmentTable::fromCsv(const QByteArray& text, const QString& fileName)
{
    QList<Department> departments;
    QSet<qint32> given;
    bool first = true;
    // The lambda's throws end the whole read at the first faulty line; blank lines are skipped
    // before first is cleared, so a header may follow them.
    DataText::forEachLine(text, [&](QByteArrayView line, qint64 number) {
        if (DataText::trimmedView(line).isEmpty())
            return;
        const std::optional<QList<QByteArray>> fields = splitCsv(line);
        if (!fields)
            throw SalesFileError(fileName, number, "sDeptOpenQuote", line.toByteArray());
        // Only the first non-blank line can be a header; a later "DeptId" line fails as a bad
        // number.
        const bool header = first && TextRules::equalsNoCase(fields->at(0), "DeptId");
        first = false;
        if (header)
            return;
        const Department department = parseLine(*fields, fileName, number);
        if (given.contains(department.DeptId))
            throw SalesFileError(fileName, number, "sDeptTwice", QByteArray::number(department.DeptId));
        given.insert(department.DeptId);
        departments.append(department);
    });
    return DepartmentTable(std::move(departments));
}

DepartmentTable DepartmentTable::readCsv(const QString& path)
{
    FileRead::Problem problem;
    const std::optional<QByteArray> text = FileRead::readText(path, FileRead::DataLimit, &problem);
    // The reader's own line, key and detail are passed on in the error.
    if (!text)
        throw SalesFileError(path, problem.line, problem.key, problem.detail.toUtf8());
    return fromCsv(*text, path);
}

QByteArray DepartmentTable::toCsv() const
{
    QByteArray text = Header + "\r\n";
    for (const Department& d : FDepartments) {
        text += QByteArray::number(d.DeptId) + ',' + csvField(d.DeptName) + ',' + (d.IsPrintDeptId ? '1' : '0') + ','
            + (d.IsPrintDeptName ? '1' : '0') + ',' + DataText::formatGeneral(d.CGST) + ',' + DataText::formatGeneral(d.SGST) + "\r\n";
    }
    return text;
}
