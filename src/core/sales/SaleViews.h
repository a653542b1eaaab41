#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The four sale detail views: which table each reads, its columns, how each shows its values and
// which it sums. The windows, the CLI and the exports all take their columns from here. Central
// is the standard detail view of a chain's central store, with the shop of each sale.
enum class SaleView { Standard, Kestrel, Singapore, GstTotal, Central };

enum class CellFormat {
    General, // as stored: integers, reals in their shortest form, texts
    Fixed2, // "0.00"
    Fixed3, // "0.000"
    Fixed2Grouped, // "0.00", negatives with thousands separators: "-1,234.50"
    Fixed3Grouped, // likewise with three decimals
    DateMinutes, // "yyyy-mm-dd hh:mm"
    DateSeconds, // "yyyy-mm-dd hh:mm:ss"
    Status, // 1 "Abnormal", else "Normal" (language texts)
};

enum class SumKind { None, Count, Sum };

struct SaleColumn {
    QByteArray field; // name of the value in a result row, also the grid column's name
    QByteArray sql; // the expression that reads it ("a.Weight", "b.UnitName")
    CellFormat format = CellFormat::General;
    bool visible = true; // as designed, before the column choice
    bool offered = true; // listed in the column choice
    SumKind sum = SumKind::None;
    CellFormat sumFormat = CellFormat::General;
    QByteArray band; // a band title above the column ("GST"), empty for none
};

struct SaleViewDefinition {
    SaleView view;
    QByteArray name; // "standard", "kestrel", "singapore", "gst" (CLI)
    QByteArray section; // the window's name: language section and GrdFieldcfg.cfg section
    QList<SaleColumn> columns;
    bool master = false; // reads SalesMaster (GST totals) instead of Sales

    // The grid column's component name: language key and GrdFieldcfg.cfg key stem.
    static QByteArray componentName(const SaleColumn& column);
    // The column's caption in the process language.
    QString caption(const SaleColumn& column) const;
    QString windowCaption() const;
    int indexOf(QByteArrayView field) const; // -1 when the view has no such column
};

const SaleViewDefinition& saleView(SaleView view);
std::optional<SaleView> saleViewNamed(QByteArrayView name);

// The detail view the menu's "Sales detail inquiry" opens for a customer setting.
SaleView detailViewFor(QByteArrayView companyId);
