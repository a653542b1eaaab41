/*
 * Builds SQL text with positional ? values for one sale view. The rows, totals and groups
 * statements share from() and where(), so each one sees the same period, view filters, column
 * filters and group values. Only the view's column expressions and fixed fragments go into the
 * text, and every filter value is bound. Row order always ends with ID, so pages read by offset or
 * by seeking after a row follow one fixed order.
 */
#include "SaleQuery.h"

#include <initializer_list>

namespace {

QByteArray databaseTime(const QDateTime& time)
{
    if (!time.isValid())
        return QByteArray(); // the period of a model before its first query
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
}

bool allDigits(const QString& text)
{
    // Takes only 1 to 9 ASCII digits, e.g. "00123" passes while "12a" or a 10-digit code does not.
    // The code range is then left out of the query.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Appends the parts to a statement's text without a copy of each on the way: every page of a
// view writes its statement anew.
void append(QByteArray& text, std::initializer_list<QByteArrayView> parts)
{
    for (QByteArrayView part : parts)
        text.append(part);
}

QByteArray like(const QByteArray& part)
{
    // Wraps the text for a substring match, e.g. "abc" becomes "%abc%".
    return '%' + part + '%';
}

} // namespace

SaleFilter SaleFilter::today(const QDate& date)
{
    SaleFilter filter;
    filter.from = QDateTime(date, QTime(0, 0, 0));
    // The last second of the day is the end, since where() compares with <=.
    filter.to = QDateTime(date, QTime(23, 59, 59));
    return filter;
}

SaleQuery::SaleQuery(SaleView view, SaleFilter filter)
    : FDefinition(&saleView(view))
    , FFilter(std::move(filter))
    , FFromText(databaseTime(FFilter.from))
    , FToText(databaseTime(FFilter.to))
{
}

void SaleQuery::setOrder(int column, bool descending)
{
    // A column outside the view falls back to the default order.
    FOrderColumn = column >= 0 && column < FDefinition->columns.size() ? column : -1;
    FDescending = descending;
}

QByteArray SaleQuery::from() const
{
    if (FDefinition->master)
        return " from SalesMaster";
    // The joined table needs the "a." prefix, which where() and rows() add only outside the master
    // view.
    return " from Sales as a left join WeighUnitTable as b on a.WeightUnit=b.UnitId";
}

void SaleQuery::where(SqlStatement& statement, const QList<GroupValue>& within, const QVariant* from, const QVariant* to) const
{
    const bool master = FDefinition->master;
    const QByteArrayView prefix = master ? "" : "a.";
    append(statement.text, { " where ", prefix, "Saletime>=? and ", prefix, "Saletime<=?" });
    // rows() overrides one bound when seeking and keeps the period's other end.
    statement.values << (from ? *from : QVariant(FFromText)) << (to ? *to : QVariant(FToText));
    // The Kestrel view takes only the weighing filter, so the scale, PLU name and code-range
    // filters are ignored.
    if (FDefinition->view == SaleView::Kestrel) {
        if (FFilter.weighing == SaleFilter::Weighing::ErrorWeight)
            statement.text += " and (a.PackWeight=0 or a.Weight>a.PackWeight+a.ErrorWeight or a.Weight<a.PackWeight-a.ErrorWeight)";
        else if (FFilter.weighing == SaleFilter::Weighing::Normal)
            statement.text += " and (a.PackWeight<>0 and a.Weight<=a.PackWeight+a.ErrorWeight and a.Weight>=a.PackWeight-a.ErrorWeight)";
    } else {
        if (!FFilter.scale.isEmpty()) {
            statement.text += master ? " and ScaleIp like ?" : " and a.ScaleId like ?";
            statement.values << like(FFilter.scale);
        }
        if (!master && !FFilter.pluName.isEmpty()) {
            statement.text += " and a.pluname like ?";
            statement.values << like(FFilter.pluName);
        }
        // The code range applies only when both bounds are valid digit strings.
        if (!master && allDigits(FFilter.lfcodeFirst) && allDigits(FFilter.lfcodeLast)) {
            statement.text += " and a.Lfcode>=? and a.Lfcode<=?";
            statement.values << FFilter.lfcodeFirst.toLongLong() << FFilter.lfcodeLast.toLongLong();
        }
    }
    for (const ColumnFilter& filter : FColumnFilters) {
        const QByteArray& expression = FDefinition->columns.at(filter.column).sql;
        switch (filter.kind) {
        case ColumnFilter::Kind::Blanks:
            append(statement.text, { " and (", expression, " is null or ", expression, "='')" });
            break;
        case ColumnFilter::Kind::NonBlanks:
            append(statement.text, { " and ", expression, "<>''" });
            break;
        case ColumnFilter::Kind::Equals:
            append(statement.text, { " and ", expression, " is ?" });
            statement.values << filter.value;
            break;
        }
    }
    // Group values come last, so outer groups narrow every query made under them.
    for (const GroupValue& group : within) {
        append(statement.text, { " and ", FDefinition->columns.at(group.column).sql, " is ?" });
        statement.values << group.value;
    }
}

QList<int> SaleQuery::summedColumns() const
{
    QList<int> columns;
    // These are view column order, which fixes the order of the aggregates in sums() and of
    // SaleSums::values.
    for (qsizetype i = 0; i < FDefinition->columns.size(); ++i)
        if (FDefinition->columns.at(i).sum != SumKind::None)
            columns << static_cast<int>(i);
    return columns;
}

QByteArray SaleQuery::sums() const
{
    QByteArray text = "count(*)";
    for (int index : summedColumns()) {
        const SaleColumn& column = FDefinition->columns.at(index);
        // Yields count(*) first, then one aggregate per summed column, e.g. columns 3 (Sum) and 5
        // (Count) give "count(*),sum(c3),count(c5)".
        text += column.sum == SumKind::Count ? ",count(" + column.sql + ')' : ",sum(" + column.sql + ')';
    }
    return text;
}

void SaleQuery::setColumnFilter(const ColumnFilter& filter)
{
    if (filter.column < 0 || filter.column >= FDefinition->columns.size())
        return;
    // Keeps a single filter per column by replacing the earlier one.
    clearColumnFilter(filter.column);
    FColumnFilters << filter;
}

void SaleQuery::clearColumnFilter(int column)
{
    FColumnFilters.removeIf([column](const ColumnFilter& f) { return f.column == column; });
}

SqlStatement SaleQuery::rows(const QList<GroupValue>& within, qint64 limit, qint64 offset, const QList<QVariant>* after) const
{
    SqlStatement statement;
    statement.text.reserve(512);
    statement.values.reserve(8);
    statement.text.append("select ");
    for (qsizetype i = 0; i < FDefinition->columns.size(); ++i)
        append(statement.text, { i ? "," : "", FDefinition->columns.at(i).sql });
    statement.text += from();
    const QByteArrayView prefix = FDefinition->master ? "" : "a.";
    const int timeColumn = FDefinition->indexOf("Saletime");
    const int idColumn = FDefinition->indexOf("ID");
    if (after && seeksByKey() && after->size() == FDefinition->columns.size() && !after->at(timeColumn).isNull()) {
        // The row's sale time becomes the end the index starts from; of the rows sold in that
        // second only those after the row's ID are taken.
        const QVariant& time = after->at(timeColumn);
        where(statement, within, FDescending ? nullptr : &time, FDescending ? &time : nullptr);
        const QByteArrayView beyond = FDescending ? "<" : ">";
        // For example, ascending after a row at 10:00:05 with ID 900 adds "and
        // (Saletime>'10:00:05' or ID>900)" to "Saletime>='10:00:05'".
        append(statement.text, { " and (", prefix, "Saletime", beyond, "? or ", prefix, "ID", beyond, "?)" });
        statement.values << time << after->at(idColumn);
    } else {
        where(statement, within);
    }
    const QByteArrayView direction = FDescending ? " desc" : "";
    const QByteArrayView first = FOrderColumn >= 0 ? QByteArrayView(FDefinition->columns.at(FOrderColumn).sql) : QByteArrayView("Saletime");
    // ID in the same direction breaks ties, which the seek condition needs. A chosen column's
    // expression already carries its prefix.
    append(statement.text, { " order by ", FOrderColumn >= 0 ? "" : prefix, first, direction, ",", prefix, "ID", direction });
    // A negative limit reads every row and binds no offset.
    if (limit >= 0) {
        statement.text += " limit ? offset ?";
        statement.values << limit << offset;
    }
    return statement;
}

SqlStatement SaleQuery::totals(const QList<GroupValue>& within) const
{
    SqlStatement statement;
    // Called with no group values, this gives the count and sums over the whole filtered result.
    statement.text = "select " + sums() + from();
    where(statement, within);
    return statement;
}

SqlStatement SaleQuery::groups(int column, const QList<GroupValue>& within, qint64 limit) const
{
    const QByteArray& expression = FDefinition->columns.at(column).sql;
    SqlStatement statement;
    statement.text = "select " + expression + ',' + sums() + from();
    where(statement, within);
    // One row per distinct value, in ascending value order, with the value first and then the
    // sums.
    statement.text += " group by " + expression + " order by " + expression;
    if (limit >= 0) {
        statement.text += " limit ?";
        statement.values << limit;
    }
    return statement;
}
