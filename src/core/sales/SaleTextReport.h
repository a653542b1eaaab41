#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The sale text report "SalesR1.txt": the account file salelist.txt (a header line, then one sale
// a line in thirteen TAB-separated columns) turned into a fixed-width text for a period, a scale
// and a PLU number range. When every sale line carries a clerk number the report is grouped by
// clerk and PLU; otherwise it lists every sale and then the subtotals per PLU.
namespace SaleTextReport {

inline constexpr char FileName[] = "SalesR1.txt";

// What the selection panel holds; texts are bytes of the legacy code page.
struct Selection {
    QDateTime from;
    QDateTime to; // a sale at this very second is left out
    QByteArray scale; // the whole scale address; empty: every scale
    QByteArray lfcodeFirst; // as typed; empty or not a number: 0
    QByteArray lfcodeLast; // likewise 999999
};

// The texts of the report's head, in the legacy code page.
struct Captions {
    QByteArray title; // the caption of the "Sale report" menu entry
    QByteArray from = "From:";
    QByteArray to = "To:";
    QByteArray lfcode = "LFCode:";
    QByteArray clerk = "Clerk"; // "sClerk"
};

// The report for the bytes of an account file; lines end in CR LF.
QByteArray build(const QByteArray& accountFile, const Selection& selection, const Captions& captions);

// The head captions in the process language.
Captions languageCaptions();

} // namespace SaleTextReport
