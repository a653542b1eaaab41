// The sale text report over any account file: damaged lines, columns that are no numbers, huge
// numbers, stray line ends. The first input bytes pick the period and the PLU range. The report
// always has its four head lines, ends in a line end, and its totals line closes it.
#include "sales/SaleTextReport.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    SaleTextReport::Selection selection;
    selection.from = QDateTime(QDate(2024, 1, 1).addDays(data[0] % 8), QTime(0, 0));
    selection.to = selection.from.addSecs(static_cast<qint64>(data[1]) * 3600);
    selection.lfcodeFirst = QByteArray::number(data[2] % 16);
    selection.lfcodeLast = data[3] & 1 ? QByteArray("x") : QByteArray::number(data[3]);
    selection.scale = data[3] & 2 ? QByteArray("1") : QByteArray();
    const QByteArray file(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4));
    const QByteArray report = SaleTextReport::build(file, selection, SaleTextReport::Captions());
    check(report.endsWith("\r\n"));
    check(report.count("\r\n") >= 7);
    const qsizetype lastLine = report.lastIndexOf("\r\n", report.size() - 3);
    check(report.mid(lastLine + 2).startsWith("TotalPrice:"));
    return 0;
}
