#pragma once

#include "SaleViews.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QVariant>

// What a view asks the sales database for: a period and, for the detail views, a scale, a PLU
// number range and a PLU name; the Kestrel view a data type instead.
struct SaleFilter {
    enum class Weighing { All, ErrorWeight, Normal };

    QDateTime from; // whole seconds
    QDateTime to; // included
    QByteArray scale; // part of the scale address, bytes of the legacy code page; empty: every scale
    QString lfcodeFirst; // digits; the range counts only when both are given
    QString lfcodeLast;
    QByteArray pluName; // part of the PLU name; empty: every name
    Weighing weighing = Weighing::All;

    // Today from 00:00:00 to 23:59:59, the period a view opens with.
    static SaleFilter today(const QDate& date);
};

// The value one grouping level stands for: the rows whose column holds it (null stands for null).
struct GroupValue {
    int column = -1;
    QVariant value;
};

// A column's filter box: the rows whose value is blank, is not blank, or equals a value.
struct ColumnFilter {
    enum class Kind { Blanks, NonBlanks, Equals };
    int column = -1;
    Kind kind = Kind::Equals;
    QVariant value;
};

// A statement and the values bound to its "?" in order.
struct SqlStatement {
    QByteArray text;
    QList<QVariant> values;
};

// The statements of a view: the rows, their sums and their groups. Every value the user typed is
// bound, never pasted into the text. Rows come in sale time order (then by ID) unless a column
// is chosen for the order.
class SaleQuery
{
public:
    SaleQuery(SaleView view, SaleFilter filter);

    const SaleViewDefinition& definition() const { return *FDefinition; }
    const SaleFilter& filter() const { return FFilter; }

    // Orders rows by column (-1: sale time) and then by ID, either way.
    void setOrder(int column, bool descending);
    int orderColumn() const { return FOrderColumn; }
    // Column filters, all of which a row must pass; one per column (a later one replaces it).
    void setColumnFilter(const ColumnFilter& filter);
    void clearColumnFilter(int column);
    const QList<ColumnFilter>& columnFilters() const { return FColumnFilters; }
    bool descending() const { return FDescending; }

    // Every column of the view, in the view's order, of the rows within the groups; limit and
    // offset page through them (limit < 0: every row). With after (a row of this query, in the
    // sale time order) the rows start behind it, which the index finds without counting offset.
    SqlStatement rows(const QList<GroupValue>& within, qint64 limit = -1, qint64 offset = 0, const QList<QVariant>* after = nullptr) const;
    // True when rows() can start behind a row: the order is by sale time.
    bool seeksByKey() const { return FOrderColumn < 0; }
    // The number of rows and one value per summed column of the view (in column order).
    SqlStatement totals(const QList<GroupValue>& within) const;
    // One line per value of column: the value, the number of rows and the sums, by value.
    SqlStatement groups(int column, const QList<GroupValue>& within, qint64 limit = -1) const;

    // The columns totals() and groups() sum, in their order.
    QList<int> summedColumns() const;

private:
    QByteArray from() const;
    // from and to replace the period's ends when given (a page that starts behind a row).
    void where(SqlStatement& statement, const QList<GroupValue>& within, const QVariant* from = nullptr, const QVariant* to = nullptr) const;
    QByteArray sums() const;

    const SaleViewDefinition* FDefinition;
    SaleFilter FFilter;
    // The period's ends as the database holds times, written once: every page binds them.
    QByteArray FFromText;
    QByteArray FToText;
    QList<ColumnFilter> FColumnFilters;
    int FOrderColumn = -1;
    bool FDescending = false;
};
