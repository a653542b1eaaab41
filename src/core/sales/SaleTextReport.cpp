/*
 * Builds a plain-text sale report from a tab-separated account file. The first line is dropped,
 * and the remaining lines decide between a plain report and one by clerk; each line that passes
 * the PLU range, scale and period filters becomes a Sale. The plain report prints every sale, then
 * per-PLU subtotals and a grand total. The clerk report sorts the sales by clerk and PLU text and
 * prints one section per clerk, merging neighbouring equal PLUs. Lines are joined with CR LF,
 * which also ends the last one.
 */
#include "SaleTextReport.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "config/TextRules.h"
#include "images/DataText.h"

#include <QList>

#include <algorithm>
#include <map>

namespace {

constexpr qsizetype PlainColumns = 10; // column 9, the sale time, is the last the plain report reads
constexpr qsizetype ClerkColumns = 13;
constexpr int CountedUnits = 9; // units 9 and above count pieces

struct Sale {
    QByteArray lfcode; // the column's text
    double total = 0;
    double weight = 0;
    int unit = 4;
    qint64 quantity = 0;
    int clerk = 0;
};

QList<QByteArray> splitLines(const QByteArray& text)
{
    // CR, LF and CR LF each end one line, and empty lines between terminators are kept:
    // "a\r\nb\n\nc" gives a, b, an empty line and c, and a final terminator adds no empty line.
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\r' && text.at(i) != '\n')
            continue;
        lines << text.mid(start, i - start);
        if (text.at(i) == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

qint64 integer(QByteArrayView text)
{
    return TextRules::parseInteger(text).value_or(0);
}

double decimal(QByteArrayView text)
{
    return DataText::parseDecimal(text).value_or(0.0);
}

QByteArray pad(const QByteArray& text, qsizetype width = 10)
{
    // Longer text is kept whole rather than cut, so a wide value pushes the following columns
    // right.
    return text.rightJustified(width, ' ', false);
}

QByteArray hex(int value)
{
    // Units print in hexadecimal, so unit 10 shows as "a".
    return QByteArray::number(static_cast<uint>(value), 16);
}

QByteArray itemLine(const QByteArray& lfcode, double total, double weight, int unit, qint64 quantity)
{
    return pad(lfcode) + ' ' + DataText::formatFixed(total, 10, 2) + ' ' + DataText::formatFixed(weight, 10, 3) + ' ' + pad(hex(unit)) + ' '
           + pad(QByteArray::number(quantity));
}

QByteArray titleLine()
{
    return pad("LFCode") + ' ' + pad("Price") + ' ' + pad("Weight") + ' ' + pad("Unit") + ' ' + pad("PCS");
}

QByteArray totalsLine(double total, double weight, qint64 sales)
{
    return "TotalPrice:" + DataText::formatFixed(total, 10, 2) + "  TotalWeight:" + DataText::formatFixed(weight, 8, 3)
           + "   Number of Sales:" + QByteArray::number(sales);
}

QByteArray compactTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

// Removes "(&X)" (any letter, any case) from a menu caption.
QByteArray withoutAccelerator(QByteArray caption)
{
    // The search runs on a lowercased copy so either case matches, and it removes those four bytes
    // from the caption itself; only the first match goes.
    const qsizetype at = TextRules::asciiLower(caption).indexOf("(&x)");
    if (at >= 0)
        caption.remove(at, 4);
    return caption;
}

} // namespace

namespace SaleTextReport {

QByteArray build(const QByteArray& accountFile, const Selection& selection, const Captions& captions)
{
    QList<QByteArray> lines = splitLines(accountFile);
    if (!lines.isEmpty())
        lines.removeFirst();

    // The clerk report when every checked line carries a clerk; with six lines or fewer the last
    // is not checked.
    const qsizetype checked = lines.size() > 6 ? lines.size() : std::max<qsizetype>(0, lines.size() - 1);
    // With 7 lines all 7 are checked, with 6 only the first 5, and with one line or none nothing
    // is checked, so the clerk report is chosen.
    bool byClerk = true;
    for (qsizetype i = 0; i < checked && byClerk; ++i) {
        const QList<QByteArray> columns = lines.at(i).split('\t');
        // A line with fewer than 13 columns, or a clerk column that reads 0 or is not a number,
        // selects the plain report.
        byClerk = columns.size() >= ClerkColumns && integer(columns.at(12)) > 0;
    }

    const int first = TextRules::parseInteger(selection.lfcodeFirst).value_or(0);
    // An empty or unparsable end of the range leaves that side open, at 0 or at 999999.
    const int last = TextRules::parseInteger(selection.lfcodeLast).value_or(999999);
    // Sale times are compared as 14-digit yyyyMMddHHmmss text, which orders like time when column
    // 8 uses the same form; the end time itself is excluded.
    const QByteArray start = compactTime(selection.from);
    const QByteArray end = compactTime(selection.to);
    const qsizetype needed = byClerk ? ClerkColumns : PlainColumns;

    QList<QByteArray> scales;
    QList<Sale> sales;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> columns = line.split('\t');
        // Lines too short for the chosen report are skipped entirely, so in the clerk report a
        // line without a clerk column is left out.
        if (columns.size() < needed)
            continue;
        const qint64 lfcode = integer(columns.at(2));
        if (lfcode < first || lfcode > last)
            continue;
        if (!selection.scale.isEmpty() && columns.at(0) != selection.scale)
            continue;
        // Scales are collected before the period check, so the Scale No line lists scales whose
        // sales in the PLU range all fall outside the period.
        if (!scales.contains(columns.at(0)))
            scales << columns.at(0);
        const QByteArray& time = columns.at(8);
        if (time < start || time >= end)
            continue;
        Sale sale;
        sale.lfcode = columns.at(2);
        sale.unit = TextRules::parseInteger("$" + TextRules::trimmed(columns.at(5))).value_or(4);
        sale.total = decimal(columns.at(6));
        // Below unit 9, column 7 is the weight and column 11 the pieces; from unit 9 on, column 7
        // holds the pieces and the weight stays 0.
        if (sale.unit < CountedUnits) {
            sale.weight = decimal(columns.at(7));
            sale.quantity = columns.size() > 11 ? integer(columns.at(11)) : 0;
        } else {
            sale.quantity = integer(columns.at(7));
        }
        sale.clerk = columns.size() > 12 ? static_cast<int>(integer(columns.at(12))) : 0;
        sales << sale;
    }

    QList<QByteArray> out;
    out << (byClerk ? withoutAccelerator(captions.title) : captions.title);
    out << "Scale No: " + scales.join(',');
    out << captions.from + ' ' + selection.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() + ' ' + captions.to + ' '
               + selection.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    out << captions.lfcode + ' ' + selection.lfcodeFirst + " - " + selection.lfcodeLast;

    if (!byClerk) {
        out << titleLine();
        double total = 0;
        double weight = 0;
        std::map<QByteArray, Sale> subtotals; // by PLU number text
        for (const Sale& sale : sales) {
            out << itemLine(sale.lfcode, sale.total, sale.weight, sale.unit, sale.quantity);
            total += sale.total;
            weight += sale.weight;
            // The first sale of a PLU seeds its subtotal and fixes its unit, and later ones add
            // their total, weight and pieces. The map orders by text, so "10" lists before "9".
            auto [at, fresh] = subtotals.try_emplace(sale.lfcode, sale);
            if (!fresh) {
                at->second.total += sale.total;
                at->second.weight += sale.weight;
                at->second.quantity += sale.quantity;
            }
        }
        out << "==================Subtotal==============================";
        for (const auto& [lfcode, sum] : subtotals)
            out << itemLine(lfcode, sum.total, sum.weight, sum.unit, sum.quantity);
        out << "==================Total=================================";
        out << totalsLine(total, weight, sales.size());
        return out.join("\r\n") + "\r\n";
    }

    // Sorted by "%.2d,%s" of clerk and PLU number text, compared as text.
    const auto key = [](const Sale& sale) { return QByteArray::number(sale.clerk).rightJustified(2, '0') + ',' + sale.lfcode; };
    // Clerk 3 with PLU 12 sorts as "03,12". Stable sorting keeps file order among equal keys, and
    // clerks above 99 get three digits and sort as text.
    std::stable_sort(sales.begin(), sales.end(), [&key](const Sale& a, const Sale& b) { return key(a) < key(b); });

    if (!sales.isEmpty()) {
        out << captions.clerk + ':' + QByteArray::number(sales.first().clerk);
        out << titleLine();
    }
    Sale group; // the pending PLU group
    group.unit = 0;
    bool groupStarted = false;
    double total = 0;
    double weight = 0;
    qint64 quantity = 0;
    int clerk = sales.isEmpty() ? 0 : sales.first().clerk;
    for (const Sale& sale : sales) {
        // A new clerk flushes the pending PLU group and prints the finished clerk's totals before
        // opening the next section.
        if (sale.clerk != clerk) {
            out << itemLine(group.lfcode, group.total, group.weight, group.unit, group.quantity);
            out << "==================Total==============================";
            // Here the Number of Sales figure is the summed pieces, not the count of lines.
            out << totalsLine(total, weight, quantity);
            out << QByteArray();
            out << captions.clerk + ':' + QByteArray::number(sale.clerk);
            out << titleLine();
            clerk = sale.clerk;
            total = weight = 0;
            quantity = 0;
            groupStarted = false;
        }
        // After sorting, each clerk's sales of one PLU text are adjacent, so merging neighbours
        // gives one line per PLU per clerk.
        if (!groupStarted || sale.lfcode != group.lfcode) {
            if (groupStarted)
                out << itemLine(group.lfcode, group.total, group.weight, group.unit, group.quantity);
            group = sale;
            groupStarted = true;
        } else {
            group.total += sale.total;
            group.weight += sale.weight;
            group.quantity += sale.quantity;
        }
        total += sale.total;
        weight += sale.weight;
        quantity += sale.quantity;
    }
    // The last group and clerk are flushed here; with no sales this prints the empty group with
    // unit 0 and zero totals.
    out << itemLine(group.lfcode, group.total, group.weight, group.unit, group.quantity);
    out << "==================Total==============================";
    out << totalsLine(total, weight, quantity);
    return out.join("\r\n") + "\r\n";
}

Captions languageCaptions()
{
    Captions captions;
    const auto language = processLanguage();
    const auto text = [&language](const char* section, const char* key, const char* fallback) {
        // Without a loaded language the Latin-1 fallback is used; either way the text is converted
        // to the code page's bytes.
        const QString value = language ? language->text(section, key, QString::fromLatin1(fallback)) : QString::fromLatin1(fallback);
        return CodePage::fromText(value);
    };
    captions.title = text("FerrumForm", "Salereport1.Caption", "Sale report");
    captions.from = text("FerrumForm", "lblReportFrom.Caption", "From:");
    captions.to = text("FerrumForm", "lblReportTo.Caption", "To:");
    captions.lfcode = text("FerrumForm", "lblReportLFCode.Caption", "LFCode:");
    captions.clerk = CodePage::fromText(GetLangText("sClerk"));
    return captions;
}

} // namespace SaleTextReport
