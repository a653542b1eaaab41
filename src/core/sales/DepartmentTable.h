#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A department's settings: its name, whether labels print its number and name, and the tax
// rates (percent) of the "SINGAPORE" tickets.
struct Department {
    qint32 DeptId = 0;
    QByteArray DeptName; // at most 14 bytes of the legacy code page
    bool IsPrintDeptId = false;
    bool IsPrintDeptName = false;
    double CGST = 0;
    double SGST = 0;

    bool operator==(const Department&) const = default;
};

// The department settings, kept in "DB/DeptSet.db" below the program folder: a SQLite file with
// one table, Deptment(DeptId integer PRIMARY KEY, DeptName varchar(14), IsPrintDeptId boolean,
// IsPrintDeptName boolean, CGST DECIMAL, SGST DECIMAL). The account upload loads it at each run; a
// shop fills it from a CSV file with the same six columns (tessra-cli departments --import).
class DepartmentTable
{
public:
    static constexpr int NameLimit = 14;

    DepartmentTable() = default;
    explicit DepartmentTable(QList<Department> departments);

    const Department* find(qint32 deptId) const;
    const QList<Department>& departments() const { return FDepartments; }

    // The table of a DeptSet.db; a missing file is an empty table. Throws SalesFileError when the
    // file is there but cannot be read as one.
    static DepartmentTable load(const QString& path);
    // Replaces the table in path (made with its folder when missing) in one transaction. Throws
    // SalesFileError when it cannot be written; the file then holds the old table.
    void save(const QString& path) const;

    // The departments of a CSV text: an optional header line "DeptId,DeptName,IsPrintDeptId,
    // IsPrintDeptName,CGST,SGST", then one department a line; fields may be enclosed in double
    // quotes (a doubled quote inside stands for one); fields left out at the end are 0. Throws
    // SalesFileError naming the file, line and value of the first faulty field.
    static DepartmentTable fromCsv(const QByteArray& text, const QString& fileName);
    static DepartmentTable readCsv(const QString& path);
    // The table as CSV text with the header line, CR LF line ends.
    QByteArray toCsv() const;

private:
    QList<Department> FDepartments;
    QHash<qint32, qsizetype> FIndex;
};
