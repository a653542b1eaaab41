/*
 * Reads one scale's sale records over the bus link into an UploadStream, has them stored and
 * written to the account files, and only then tells the scale its account is read. run picks the
 * path by the scale's PLU class: readNoLimit asks for a record count and reads numbered blocks,
 * while readPages reads the two page ranges the scale's pointers name and skips blank records.
 * store waits for the stream to finish, reports the counts and passes the lines to the run. Both
 * read loops check the stop callback before each exchange, and every failed exchange adds one
 * communication line and returns false.
 */
#include "AccountTransfer.h"

#include "AccountUploadRun.h"
#include "SalesWriter.h"

#include "app/LangFormat.h"
#include "config/LanguageTable.h"
#include "link/ScaleCommands.h"
#include "link/TPBusComm.h"
#include "status/StatusSink.h"

#include <cstring>

namespace {

using namespace ScaleCommand;

// Block read command of an "LP" scale; every other no-limit scale is read with RecordBlockOther.
constexpr quint8 RecordBlockLP = 0x85;
constexpr quint8 RecordBlockOther = 0x88;
constexpr quint8 ClearAccount = 0x84;
// Each block and each page carries two records of SaleRecord::Size bytes, side by side from the
// start of the data block.
constexpr int RecordsPerBlock = 2;

// Little-endian: bytes 0x34, 0x12 at offset give 0x1234.
quint16 le16(const std::array<quint8, TPBusComm::DataBlockSize>& data, int offset)
{
    return static_cast<quint16>(data[offset] | data[offset + 1] << 8);
}

// The inverse of le16: 0x1234 becomes 0x34 at offset and 0x12 after it.
void putLe16(std::array<quint8, TPBusComm::DataBlockSize>& data, int offset, quint16 value)
{
    data[offset] = static_cast<quint8>(value & 0xFF);
    data[offset + 1] = static_cast<quint8>(value >> 8);
}

// The four raw pointer bytes in hex and the derived count, e.g. bytes 01 00 0a 00 (start 1, end
// 10) give "Block1 01 00 0a 00 --- 10".
QString pointerLine(const char* name, const std::array<quint8, TPBusComm::DataBlockSize>& data, int offset, int count)
{
    return QString::asprintf("%s %2.2x %2.2x %2.2x %2.2x --- %d", name, data[offset], data[offset + 1], data[offset + 2], data[offset + 3], count);
}

// Any class other than PluNoLimit and Plu5120 is decoded as Plu1024.
PluClass pluClassOf(const ScaleCapabilities& capabilities)
{
    switch (capabilities.pluClass) {
    case ScaleCapabilities::PluNoLimit:
        return PluClass::NoLimit;
    case ScaleCapabilities::Plu5120:
        return PluClass::Plu5120;
    default:
        return PluClass::Plu1024;
    }
}

} // namespace

AccountTransfer::AccountTransfer(TPBusComm& link, StatusLines& status, const ScaleCapabilities& capabilities, AccountUploadRun& run,
                                 std::function<bool()> stopRequested)
    : FLink(link)
    , FStatus(status)
    , FCapabilities(capabilities)
    , FRun(run)
    , FStopRequested(std::move(stopRequested))
{
}

// Returns false so that callers can end with a single return of this call.
bool AccountTransfer::communicationFailed()
{
    FStatus.AddLine(GetLangText("sCommunicateError"));
    return false;
}

// On the no-limit path store runs only when records were read, yet the clear is sent either way;
// the paged path always stores, even an empty batch, before marking its pages read.
bool AccountTransfer::run(const QByteArray& scaleId)
{
    const bool noLimit = FCapabilities.pluClass == ScaleCapabilities::PluNoLimit;
    // The records are stored while the rest are still read; nothing is committed before all are.
    UploadStream batch(FRun.writer(), scaleId, SaleRecord::layoutFor(FRun.settings().companyId, noLimit),
                       FRun.decodingFor(pluClassOf(FCapabilities), FCapabilities.nameWidth), FRun.departments());

    if (noLimit) {
        if (!readNoLimit(batch))
            return false;
        if (batch.batch().count() > 0 && !store(batch))
            return false;
        FLink.clearDataBlock();
        if (!FLink.WriteBlock(ClearAccount, 0))
            return communicationFailed();
    } else {
        FStatus.AddLine(GetLangText("sUploadAccountData"));
        quint16 lastPage = 0;
        if (!readPages(batch, lastPage) || !store(batch))
            return false;
        FLink.clearDataBlock();
        // The last page read goes in the first two data bytes of the MarkSalesRead command.
        putLe16(FLink.dataBlock(), 0, lastPage);
        if (!FLink.WriteBlock(ControlCommand, MarkSalesRead))
            return communicationFailed();
    }
    // The scale confirmed: its records will not come again, so their journal row goes.
    try {
        // get() blocks until the writer has handled the request and rethrows its failure, which is
        // ignored here because the upload already succeeded.
        FRun.writer().forgetUpload(scaleId).get();
    } catch (const std::exception&) {
        // A row left behind is recognised as stale by the next upload: the scale's records then
        // differ from it.
    }
    FStatus.AddLine(GetLangText("sUploadAccountDataOK"));
    return true;
}

bool AccountTransfer::readNoLimit(UploadStream& batch)
{
    // The count request keeps the data area as the previous exchange left it.
    if (!FLink.ReadBlock(ControlCommand, SalesCount))
        return communicationFailed();
    const auto& data = FLink.dataBlock();
    // Big-endian count in bytes 4..7, e.g. 00 00 01 05 gives 261; widening the first byte keeps
    // the 24-bit shift out of int overflow.
    const qint64 count = qint64(data[4]) << 24 | data[5] << 16 | data[6] << 8 | data[7];
    // Above 131072 records the block numbers would no longer fit 16 bits, so nothing is read.
    if (count > MaxNoLimitRecords) {
        FStatus.AddLine(LangFormat("sAccountTooLarge", { QString::number(count) }));
        return false;
    }
    // Rounded up: 261 records take 131 blocks, the last holding one.
    const int blocks = static_cast<int>((count + RecordsPerBlock - 1) / RecordsPerBlock);
    const quint8 command = FCapabilities.scaleKind == "LP" ? RecordBlockLP : RecordBlockOther;
    const QString progress = GetLangText("sUploadAccount");
    for (int block = 0; block < blocks; ++block) {
        if (FStopRequested())
            return false;
        FStatus.ShowCount(progress, block + 1, blocks);
        FLink.clearDataBlock();
        if (!FLink.ReadBlock(command, static_cast<quint16>(block)))
            return communicationFailed();
        // Two, except in the last block of an odd count: 261 - 130 * 2 = 1.
        const qint64 inBlock = qMin<qint64>(RecordsPerBlock, count - qint64(block) * RecordsPerBlock);
        for (int k = 0; k < inBlock; ++k) {
            const char* record = reinterpret_cast<const char*>(FLink.dataBlock().data()) + k * SaleRecord::Size;
            // The record's running number (block * 2 + k) is its index in the stream.
            batch.add(static_cast<quint32>(block * RecordsPerBlock + k), QByteArrayView(record, SaleRecord::Size));
        }
    }
    return true;
}

bool AccountTransfer::readPages(UploadStream& batch, quint16& lastPage)
{
    FLink.clearDataBlock();
    if (!FLink.ReadBlock(ControlCommand, SalesPointers))
        return communicationFailed();
    // A copy, since the page reads that follow overwrite the link's data block.
    const auto pointers = FLink.dataBlock();
    const int s1 = le16(pointers, 0);
    const int e1 = le16(pointers, 2);
    const int s2 = le16(pointers, 4);
    const int e2 = le16(pointers, 6);
    // An end before the start gives 0, e.g. start 10, end 9; start 1, end 10 gives 10.
    const int count1 = qMax(0, e1 - s1 + 1);
    // A second range counts only when its start is at least 1; start 0 means no second range
    // whatever its end says.
    const int count2 = s2 < 1 || e2 - s2 + 1 < 1 ? 0 : e2 - s2 + 1;
    FStatus.AddLine(pointerLine("Block1", pointers, 0, count1));
    FStatus.AddLine(pointerLine("Block2", pointers, 4, count2));
    if (!readPageRange(batch, static_cast<quint16>(s1), count1, "sUploadFirstBlock")
        || !readPageRange(batch, static_cast<quint16>(s2), count2, "sUploadSecondBlock"))
        return false;
    // The second range's end when it has a start, else the first range's end.
    lastPage = static_cast<quint16>(s2 > 0 ? e2 : e1);
    return true;
}

bool AccountTransfer::readPageRange(UploadStream& batch, quint16 first, int count, const char* progressKey)
{
    const QString progress = GetLangText(progressKey);
    for (int i = 0; i < count; ++i) {
        if (FStopRequested())
            return false;
        const auto page = static_cast<quint16>(first + i);
        FStatus.ShowCount(progress, i + 1, count);
        FLink.clearDataBlock();
        // The page number goes into the first two data bytes of the ReadPage request.
        putLe16(FLink.dataBlock(), 0, page);
        if (!FLink.ReadBlock(ControlCommand, ReadPage))
            return communicationFailed();
        for (int k = 0; k < RecordsPerBlock; ++k) {
            const QByteArrayView record(reinterpret_cast<const char*>(FLink.dataBlock().data()) + k * SaleRecord::Size, SaleRecord::Size);
            // Blank slots are skipped, and each kept record is indexed by page * 2 + k, so its
            // index depends only on where it sits on the scale.
            if (!SaleRecord::isBlank(record))
                batch.add(static_cast<quint32>(page) * RecordsPerBlock + static_cast<quint32>(k), record);
        }
    }
    return true;
}

bool AccountTransfer::store(UploadStream& batch)
{
    StoredBatch stored;
    try {
        // Waits for the stream's transaction; a thrown failure becomes one status line and nothing
        // is committed to the scale.
        stored = batch.finish().get();
    } catch (const std::exception& e) {
        FStatus.AddLine(GetLangText("sSalesStoreError") + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return false;
    }
    // Records the database already held are reported separately from those newly stored.
    if (stored.storedBefore > 0)
        FStatus.AddLine(LangFormat("sSalesStoredBefore", { QString::number(stored.storedBefore) }));
    FStatus.AddLine(LangFormat("sSalesStored", { QString::number(stored.read), QString::number(stored.stored) }));
    QString error;
    // When the account files cannot take the lines, run stops before the scale is cleared or
    // marked read.
    if (!FRun.writeLines(stored, &error)) {
        FStatus.AddLine(GetLangText("sAccountFileError") + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}
