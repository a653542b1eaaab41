// Sale records as a damaged or hostile scale might send them: garbage BCD, impossible dates, names
// without an end. The first input byte picks the settings (layout, PLU number length, price
// decimals, name width, Chinese names on a scale of each class); the rest is cut into 128-byte
// records. Every record decodes to values in their ranges and to account lines of thirteen
// columns; the whole batch is stored, and stored again as a scale that was not cleared sends it
// again: the second time nothing is stored.
#include "sales/AccountFiles.h"
#include "sales/AccountTime.h"
#include "sales/DepartmentTable.h"
#include "sales/SaleRecord.h"
#include "sales/SalesDatabase.h"

#include <QByteArray>
#include <QList>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

void checkAccount(const TNewAccount& a)
{
    check(a.WeightUnit >= 0 && a.WeightUnit <= 12);
    check(a.Clerk >= 0 && a.Clerk <= 14);
    check(a.rebate >= 0 && a.rebate <= 255 && a.quantity >= 0 && a.quantity <= 255);
    check(a.PluName.size() <= 36 && !a.PluName.contains('\0'));
    for (double value : { a.UnitPrice, a.TotalPrice, a.Weight, a.PackWeight, a.ErrorWeight, a.SGSTAmount, a.CGSTAmount })
        check(std::isfinite(value) && value >= 0);
    check(std::fabs(a.GstRounding) <= 1.28);
    for (double time : { a.saletime, a.OnlineTime }) {
        check(time == 0 || time >= AccountTime::Year2000);
        check(AccountTime::parseDatabase(AccountTime::formatDatabase(time)) == time);
    }
    for (const QByteArray& line : { AccountFiles::textLine(a, 2), AccountFiles::sheetLine(a, 2) }) {
        check(line.endsWith("\r\n") && line.count('\r') == 1 && line.count('\n') == 1);
        check(line.count('\t') == 12);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const quint8 choice = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    UploadBatch batch;
    batch.ScaleId = "10.0.0.2";
    batch.layout = static_cast<AccountLayout>(choice % 3);
    batch.decoding.lfcodeLen = choice & 0x04 ? 7 : 6;
    batch.decoding.priceDecimals = (choice >> 3) % 3;
    batch.decoding.nameWidth = choice & 0x20 ? 36 : (choice >> 3) % 40;
    batch.decoding.chineseNames = choice & 0x40;
    const PluClass pluClass = static_cast<PluClass>((choice >> 6) % 3);
    batch.decoding.codes = ScaleCodeMap({ 0xB0A1, 0xB0A2, 0xB0A3 }, { 0xC0A1 }, pluClass, false);
    for (qsizetype offset = 0; offset < bytes.size(); offset += SaleRecord::Size)
        batch.add(static_cast<quint32>(offset / SaleRecord::Size), bytes.mid(offset, SaleRecord::Size));

    for (qsizetype i = 0; i < batch.count(); ++i) {
        for (AccountLayout layout : { AccountLayout::Standard, AccountLayout::Kestrel, AccountLayout::Singapore })
            checkAccount(SaleRecord::decode(batch.record(i), layout, batch.decoding));
    }

    SalesDatabase database(QStringLiteral(":memory:"));
    const DepartmentTable departments({ { 1, "Fruit", false, false, 7, 9 } });
    const StoredBatch first = database.store(batch, departments);
    check(first.read == batch.count() && first.storedBefore == 0 && first.stored <= batch.count());
    const StoredBatch again = database.store(batch, departments);
    check(again.storedBefore == batch.count() && again.stored == 0);
    return 0;
}
