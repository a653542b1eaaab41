/*
 * Builds the fixed table of sale detail views from small column helpers and answers lookups on it.
 * Each view factory lists its columns in grid order. hidden, summed and banded each take a column
 * by value and return it with one setting changed, so they nest freely. saleView builds all five
 * definitions once and indexes them by enum value. Captions come from the process language table
 * under the view's section, with the field or section name as the fallback.
 */
#include "SaleViews.h"

#include "config/LanguageTable.h"

namespace {

// The prefix shared by every grid column component. componentName appends the column's stem to it.
constexpr char GridName[] = "cxGrid1DBBandedTableView1";

// The column names below stand for the grid components whose names end in them; two differ from
// the value they show: the unit's name sits in "WeightUnit" and the second time in "DailyTime".
QByteArray componentStem(const QByteArray& field)
{
    // For example, the field "UnitName" gives the component "cxGrid1DBBandedTableView1WeightUnit".
    if (field == "UnitName")
        return "WeightUnit";
    if (field == "OnlineTime")
        return "DailyTime";
    return field;
}

SaleColumn column(const char* field, const char* sql, CellFormat format = CellFormat::General)
{
    SaleColumn c;
    c.field = field;
    c.sql = sql;
    c.format = format;
    return c;
}

SaleColumn hidden(SaleColumn c)
{
    c.visible = false;
    return c;
}

SaleColumn summed(SaleColumn c, SumKind kind, CellFormat format)
{
    c.sum = kind;
    c.sumFormat = format;
    return c;
}

SaleColumn banded(SaleColumn c, const char* band)
{
    c.band = band;
    return c;
}

SaleViewDefinition standardView()
{
    // The column is read but hidden, and it is also kept out of the column choice, so a user
    // cannot show it.
    SaleColumn user = hidden(column("User", "a.User"));
    user.offered = false;
    // The trailing false is master: this view reads Sales joined with the unit table, hence the
    // "a." and "b." prefixes.
    return { SaleView::Standard,
             "standard",
             "FrmSaleDetailReport",
             { hidden(column("ID", "a.ID")),
               summed(column("ScaleId", "a.ScaleId"), SumKind::Count, CellFormat::General),
               user,
               column("Lfcode", "a.Lfcode"),
               column("PluName", "a.PluName"),
               column("UnitPrice", "a.UnitPrice"),
               column("UnitName", "b.UnitName"),
               summed(column("Weight", "a.Weight"), SumKind::Sum, CellFormat::Fixed3),
               summed(column("TotalPrice", "a.TotalPrice"), SumKind::Sum, CellFormat::Fixed2),
               column("Saletime", "a.Saletime", CellFormat::DateMinutes),
               hidden(column("OnlineTime", "a.OnlineTime", CellFormat::DateMinutes)),
               column("rebate", "a.rebate"),
               summed(column("quantity", "a.quantity"), SumKind::Sum, CellFormat::General),
               column("Clerk", "a.Clerk") },
             false };
}

SaleViewDefinition kestrelView()
{
    // Status is hidden. It is 1 when PackWeight is 0 or Weight lies outside PackWeight ±
    // ErrorWeight, with a null ErrorWeight counted as 0. For example, PackWeight 1.000,
    // ErrorWeight 0.005 and Weight 1.010 give 1.010 > 1.005, so 1.
    return { SaleView::Kestrel,
             "kestrel",
             "FrmKestrelSaleDetailReportForm",
             { column("SerialNum", "a.SerialNum"),
               hidden(column("ID", "a.ID")),
               summed(column("ScaleId", "a.ScaleId"), SumKind::Count, CellFormat::General),
               column("Lfcode", "a.Lfcode"),
               column("PluName", "a.PluName"),
               column("UnitPrice", "a.UnitPrice"),
               column("UnitName", "b.UnitName"),
               summed(column("Weight", "a.Weight"), SumKind::Sum, CellFormat::Fixed3),
               summed(column("TotalPrice", "a.TotalPrice"), SumKind::Sum, CellFormat::Fixed2),
               column("Saletime", "a.Saletime", CellFormat::DateSeconds),
               summed(column("quantity", "a.quantity"), SumKind::Sum, CellFormat::General),
               summed(column("PackWeight", "a.PackWeight"), SumKind::Sum, CellFormat::Fixed3),
               summed(column("ErrorWeight", "a.ErrorWeight"), SumKind::Sum, CellFormat::Fixed3),
               hidden(column("Status",
                             "(case when (a.PackWeight=0 or a.Weight>a.PackWeight+ifnull(a.ErrorWeight,0) or "
                             "a.Weight<a.PackWeight-ifnull(a.ErrorWeight,0)) then 1 else 0 end)",
                             CellFormat::Status)) },
             false };
}

SaleViewDefinition singaporeView()
{
    // The four tax columns share the "GST" band title. Only the two money columns are summed.
    return { SaleView::Singapore,
             "singapore",
             "FrmSingaporeSaleDetailReport",
             { hidden(column("ID", "a.ID")),
               summed(column("ScaleId", "a.ScaleId"), SumKind::Count, CellFormat::General),
               column("TickNo", "a.TickNo"),
               column("Lfcode", "a.Lfcode"),
               column("PluName", "a.PluName"),
               column("UnitPrice", "a.UnitPrice", CellFormat::Fixed2),
               column("UnitName", "b.UnitName"),
               summed(column("Weight", "a.Weight", CellFormat::Fixed3), SumKind::Sum, CellFormat::Fixed3),
               summed(column("TotalPrice", "a.TotalPrice", CellFormat::Fixed2), SumKind::Sum, CellFormat::Fixed2),
               column("Saletime", "a.Saletime", CellFormat::DateMinutes),
               column("rebate", "a.rebate"),
               summed(column("quantity", "a.quantity"), SumKind::Sum, CellFormat::General),
               column("Clerk", "a.Clerk"),
               banded(column("CGST", "a.CGST", CellFormat::Fixed2), "GST"),
               banded(summed(column("CGSTMoney", "a.CGSTMoney", CellFormat::Fixed2), SumKind::Sum, CellFormat::Fixed2), "GST"),
               banded(column("SGST", "a.SGST", CellFormat::Fixed2), "GST"),
               banded(summed(column("SGSTMoney", "a.SGSTMoney", CellFormat::Fixed2), SumKind::Sum, CellFormat::Fixed2), "GST") },
             false };
}

SaleViewDefinition gstTotalView()
{
    // Every money column shows grouped two-decimal cells and sums in plain two decimals.
    const auto money = [](const char* field, const char* sql) {
        return summed(column(field, sql, CellFormat::Fixed2Grouped), SumKind::Sum, CellFormat::Fixed2);
    };
    // master is true, so the expressions name SalesMaster columns bare. Null taxes count as 0. For
    // example, TotalMoney 10.00, CGSTMoney 0.90, SGSTMoney 0.90 and RoundingMoney -0.02 give
    // AfterTaxAmount 11.80 and PayMoney 11.78.
    return { SaleView::GstTotal,
             "gst",
             "FrmSingaporeSaleGSTTotalReport",
             { column("ID", "ID"),
               summed(column("ScaleIp", "ScaleIp"), SumKind::Count, CellFormat::General),
               column("TickNo", "TickNo"),
               column("Saletime", "Saletime", CellFormat::DateMinutes),
               money("TotalMoney", "TotalMoney"),
               money("CGSTMoney", "CGSTMoney"),
               money("SGSTMoney", "SGSTMoney"),
               money("AfterTaxAmount", "(ifnull(CGSTMoney,0)+ifnull(SGSTMoney,0)+TotalMoney)"),
               money("RoundingMoney", "RoundingMoney"),
               column("Weight", "Weight", CellFormat::Fixed3Grouped),
               money("PayMoney", "(ifnull(CGSTMoney,0)+ifnull(SGSTMoney,0)+TotalMoney+RoundingMoney)") },
             true };
}

SaleViewDefinition centralView()
{
    // This is a copy of the standard view. ShopId goes in at index 1, right after the hidden ID
    // and before ScaleId.
    SaleViewDefinition view = standardView();
    view.view = SaleView::Central;
    view.name = "central";
    view.section = "FrmCentralSaleDetailReport";
    view.columns.insert(1, column("ShopId", "a.ShopId"));
    return view;
}

} // namespace

QByteArray SaleViewDefinition::componentName(const SaleColumn& column)
{
    // Static, because the name depends only on the column and not on the view.
    return GridName + componentStem(column.field);
}

QString SaleViewDefinition::caption(const SaleColumn& column) const
{
    // The key is the component name plus ".Caption", looked up in the view's own section.
    const QByteArray key = componentName(column) + ".Caption";
    const QString fallback = QString::fromLatin1(column.field);
    const auto language = processLanguage();
    // With no language loaded, the raw field name is the caption.
    return language ? language->text(section, key, fallback) : fallback;
}

QString SaleViewDefinition::windowCaption() const
{
    const QString fallback = QString::fromLatin1(section);
    const auto language = processLanguage();
    // With no language loaded, the window caption falls back to the section name, such as
    // "FrmSaleDetailReport".
    return language ? language->text(section, "Caption", fallback) : fallback;
}

int SaleViewDefinition::indexOf(QByteArrayView field) const
{
    // The match ignores case, and the first matching column wins.
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

const SaleViewDefinition& saleView(SaleView view)
{
    // A function-local static, so it is built once on the first call. The array order must follow
    // the enum, because the enum value is the index.
    static const SaleViewDefinition views[] = { standardView(), kestrelView(), singaporeView(), gstTotalView(), centralView() };
    return views[static_cast<int>(view)];
}

std::optional<SaleView> saleViewNamed(QByteArrayView name)
{
    // Central is left out of this loop, so no name reaches it. The compare ignores case, so "GST"
    // finds GstTotal.
    for (SaleView view : { SaleView::Standard, SaleView::Kestrel, SaleView::Singapore, SaleView::GstTotal })
        if (saleView(view).name.compare(name, Qt::CaseInsensitive) == 0)
            return view;
    return std::nullopt;
}

SaleView detailViewFor(QByteArrayView companyId)
{
    // Any other id, the empty one included, gives the standard view.
    if (companyId.compare("KESTREL", Qt::CaseInsensitive) == 0)
        return SaleView::Kestrel;
    if (companyId.compare("SINGAPORE", Qt::CaseInsensitive) == 0)
        return SaleView::Singapore;
    return SaleView::Standard;
}
