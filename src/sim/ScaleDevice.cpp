/*
 * Turns each received packet into at most one reply. It first checks the packet's size and
 * checksum, then routes it by connection state: a connect starts a private session or joins a
 * broadcast, broadcast packets are stored and counted without a reply, and session packets are
 * dispatched by command to the control, program, sales and memory handlers. All writes land in
 * FData. Page, capability and firmware reads build 256-byte data replies through dataReply. Unread
 * sales are a list whose head sits at salesFirstPage in a ring of pages, so salePointers,
 * unreadPageIndex, page and markSalesRead must keep the same two-records-per-page arithmetic.
 */
#include "ScaleDevice.h"

#include "PluTable.h"

#include "function/FunctionBlock.h"
#include "link/ProgramUpdate.h"
#include "link/ScaleCommands.h"
#include "link/ScaleNumber.h"
#include "link/ScalePacket.h"

namespace {

// Commands up to this value write the memory map, keyed by address in FData.memory; any higher
// command not handled elsewhere is kept in FData.blocks.
constexpr quint8 LastMemoryCommand = 0x0D;
// Block 0 with this command: four PLUs that the scale places by their PLU numbers.
constexpr quint8 PluUpdateCommand = 11;
constexpr quint8 FactoryFunctionCommand = 0x54;
constexpr quint8 ClearSalesCommand = 0x84;
constexpr quint8 SalesBlockLP = 0x85;
constexpr quint8 SalesBlockOther = 0x88;
constexpr int ConnectListOffset = 35;
constexpr int ConnectListSize = 56;
constexpr int SaleSize = 128;

using namespace ScaleCommand;

// Data prefix of a ReadPage or Firmware request that asks for model facts instead of a page; only
// the first three bytes are compared, the rest are ignored.
const QByteArray ModelRequest("\xFF\x0F\x00", 3);

// Low byte first: the bytes 0x34 0x12 give 0x1234.
quint16 le16(const QByteArray& data, int offset)
{
    return static_cast<quint16>(static_cast<quint8>(data.at(offset)) | (static_cast<quint8>(data.at(offset + 1)) << 8));
}

// Writes into bytes that already exist, so the buffer must be at least offset + 2 long; every
// reply buffer here is DataSize long.
void putLe16(QByteArray& data, int offset, quint16 value)
{
    data[offset] = static_cast<char>(value & 0xFF);
    data[offset + 1] = static_cast<char>(value >> 8);
}

ScaleDevice::Reply acknowledge()
{
    return { ScaleDevice::Reply::Acknowledge, {} };
}

ScaleDevice::Reply refusal()
{
    return { ScaleDevice::Reply::Refusal, {} };
}

} // namespace

// Starts as an all-0xFF page whose byte 103 is exactly 0xA0, that is a log with no entries.
ScaleData::ScaleData() : securityLog(256, '\xFF')
{
    securityLog[103] = static_cast<char>(0xA0);
}

// Each device spends its own copy of the refusal count; the clock stays six zero bytes until the
// first connect.
ScaleDevice::ScaleDevice(const ScaleConfig& config) : FConfig(config), FRefusedClears(config.refusedClears), FClock(6, '\0')
{
    // Only an empty configured block means the default one; any other block is used as given, with
    // no length check here.
    FData.functionBlock = config.functionBlock.isEmpty() ? FunctionBlock::defaultBlock() : config.functionBlock;
}

// Two records per ring page give 2 * 1024 = 2048 records for class 1024 or 5120 scales.
int ScaleDevice::salesCapacity(const ScaleConfig& config)
{
    return config.pluClass == ScaleConfig::PluClass::NoLimit ? -1 : 2 * SalesRingPages;
}

// Counts down: with refusedClears 2, the first two clears or read marks are refused and the third
// is carried out.
bool ScaleDevice::refusesClear()
{
    if (FRefusedClears <= 0)
        return false;
    --FRefusedClears;
    return true;
}

ScaleDevice::Reply ScaleDevice::handle(QByteArrayView received, std::optional<qint32> linkNumber)
{
    // An empty read gives Reply::None, so nothing at all is sent back.
    if (received.isEmpty())
        return {};
    // A wrong length or bad checksum is refused in any state, before the address is looked at.
    if (received.size() != ScalePacket::Size
        || !ScalePacket::checksumMatches(reinterpret_cast<const quint8*>(received.data())))
        return refusal();
    const QByteArray packet = received.toByteArray();
    const quint8 command = ScalePacket::command(packet);
    const quint16 address = ScalePacket::address(packet);
    const QByteArray data = packet.mid(ScalePacket::DataOffset, ScalePacket::DataSize);

    // Connects are handled before any state check, so a new connect can always start or restart a
    // session or a broadcast.
    if (command == ControlCommand && address == Connect)
        return connect(packet, linkNumber);

    // In a broadcast only a result query naming this scale is answered; every other packet is
    // applied as in a session but never answered.
    if (FInBroadcast) {
        if (command == ControlCommand && address == BroadcastResult) {
            // The first four data bytes are the queried scale's BCD number; a query for another
            // scale does not even reach the accepted handler.
            if (!isMine(QByteArrayView(data).first(4), linkNumber))
                return {};
            accept(packet);
            return control(address, data);
        }
        accept(packet);
        // FConnected is already false here, because connect() cleared it when the broadcast began.
        if (command == ControlCommand && address == Disconnect) {
            FInBroadcast = false;
            return {};
        }
        // Flush and the closing Disconnect are left out of the count: three writes and a flush
        // report 3.
        if (!(command == ControlCommand && address == Flush))
            ++FBroadcastCount;
        inSession(command, address, data);
        return {};
    }

    // With no session and no broadcast, every non-connect packet is dropped silently.
    if (!FConnected)
        return {};
    // Inside a session, a broadcast result query for another number is still dropped, so on a
    // shared line only the named scale answers.
    if (command == ControlCommand && address == BroadcastResult && !isMine(QByteArrayView(data).first(4), linkNumber))
        return {};
    accept(packet);
    return inSession(command, address, data);
}

bool ScaleDevice::isMine(QByteArrayView bcd, std::optional<qint32> linkNumber) const
{
    // The default number only counts while setAnswersDefaultNumber left it on; the link number
    // only counts when the transport gave one.
    return bcd == IntToBcd(FConfig.serialNo) || (FAnswersDefaultNumber && bcd == IntToBcd(DefaultScaleNo))
        || (linkNumber && bcd == IntToBcd(*linkNumber));
}

void ScaleDevice::accept(const QByteArray& packet)
{
    // The handler runs before processing, so it also sees packets the scale then refuses.
    if (FOnAccepted)
        FOnAccepted(packet);
}

ScaleDevice::Reply ScaleDevice::connect(const QByteArray& packet, std::optional<qint32> linkNumber)
{
    const QByteArrayView number = QByteArrayView(packet).sliced(ScalePacket::DataOffset, 4);
    // An all-zero number opens a broadcast. The scale joins only by its serial number, which must
    // appear among the 56 four-byte numbers in bytes 35..258; neither the default number nor the
    // link number counts here.
    if (number == QByteArrayView("\0\0\0\0", 4)) {
        const QByteArray mine = IntToBcd(FConfig.serialNo);
        bool listed = false;
        for (int i = 0; i < ConnectListSize && !listed; ++i)
            listed = QByteArrayView(packet).sliced(ConnectListOffset + 4 * i, 4) == mine;
        if (!listed)
            return {};
        accept(packet);
        // Bytes 7..12 of a connect are the six clock bytes that clock() returns.
        FClock = packet.mid(7, 6);
        // Joining a broadcast ends any open session, so the scale answers nothing until it gets a
        // direct connect.
        FConnected = false;
        FInBroadcast = true;
        FBroadcastCount = 0;
        return {};
    }
    // A direct connect for another number is ignored and leaves this scale's state untouched.
    if (!isMine(number, linkNumber))
        return {};
    accept(packet);
    FClock = packet.mid(7, 6);
    FConnected = true;
    FInBroadcast = false;
    // Only a direct connect is acknowledged, and it also ends a broadcast in progress.
    return acknowledge();
}

ScaleDevice::Reply ScaleDevice::inSession(quint8 command, quint16 address, const QByteArray& data)
{
    switch (command) {
    case ControlCommand:
        return control(address, data);
    case ProgramCommand:
        return program(address, data);
    case ReadFunctionsCommand:
        return dataReply(command, address, FData.functionBlock);
    case FactoryParametersCommand:
        FData.factoryParameters = data;
        return acknowledge();
    case FactoryFunctionCommand:
        // Command 0x54 at any other address falls through to the generic store below and lands in
        // FData.blocks.
        if (address == WriteFunctions) {
            FData.functionBlock = data;
            return acknowledge();
        }
        break;
    // Clears every unread record at once, unless a refusal is still owed.
    case ClearSalesCommand:
        if (refusesClear())
            return refusal();
        FData.sales.clear();
        return acknowledge();
    case SalesBlockLP:
    case SalesBlockOther:
        return salesBlock(command, address);
    default:
        break;
    }
    // At block 0 the four PLUs are spread over the PLU records; at any other address command 11 is
    // a plain memory write.
    if (command == PluUpdateCommand && address == 0) {
        PluTable::applyPluUpdate(FData.memory, FConfig.pluClass, data);
        return acknowledge();
    }
    // Every remaining command is stored and acknowledged, and a repeated write replaces the
    // earlier block. Command 90 at address 3, for example, is stored under key 0x5A0003.
    if (command <= LastMemoryCommand)
        FData.memory.insert(address, data);
    else
        FData.blocks.insert(ScaleData::blockKey(command, address), data);
    return acknowledge();
}

ScaleDevice::Reply ScaleDevice::control(quint16 address, const QByteArray& data)
{
    switch (address) {
    case Disconnect:
        FConnected = false;
        return acknowledge();
    case ReadPage:
        if (data.startsWith(ModelRequest))
            return dataReply(ControlCommand, address, capabilityData());
        // Bytes 0..1 are the page number and the high nibble of byte 2 is the bank: 0x10 selects
        // bank 1, which reads as all 0xFF.
        return dataReply(ControlCommand, address, page(static_cast<quint8>(data.at(2)) / 16, le16(data, 0)));
    case ClearRange: {
        // Both ends are inclusive and are filled with 256 copies of byte 4. The quint32 counter
        // lets last = 0xFFFF end the loop; first > last clears nothing.
        const quint16 first = le16(data, 0);
        const quint16 last = le16(data, 2);
        const QByteArray fill(ScalePacket::DataSize, data.at(4));
        for (quint32 block = first; block <= last; ++block)
            FData.memory.insert(static_cast<quint16>(block), fill);
        return acknowledge();
    }
    case PriceUpdate:
        // The raw block is kept under its key, and its prices are also applied to the PLU records.
        FData.blocks.insert(ScaleData::blockKey(ControlCommand, address), data);
        PluTable::applyPriceUpdate(FData.memory, FConfig.pluClass, data);
        return acknowledge();
    case ClearSales:
        if (refusesClear())
            return refusal();
        FData.sales.clear();
        return acknowledge();
    case Firmware: {
        QByteArray reply(ScalePacket::DataSize, '\0');
        // The firmware number goes high byte first into bytes 16..17: 5000 = 0x1388 gives 0x13
        // then 0x88. Any other request gets all zeros.
        if (data.startsWith(ModelRequest)) {
            reply[16] = static_cast<char>(FConfig.firmware >> 8);
            reply[17] = static_cast<char>(FConfig.firmware & 0xFF);
        }
        return dataReply(ControlCommand, address, reply);
    }
    case WriteFunctions:
        FData.functionBlock = data;
        return acknowledge();
    case BroadcastResult: {
        QByteArray reply(ScalePacket::DataSize, '\0');
        // Echoes the queried number, then the broadcast count low byte first at byte 4: a count of
        // 5 gives 05 00.
        reply.replace(0, 4, data.left(4));
        putLe16(reply, 4, static_cast<quint16>(FBroadcastCount));
        return dataReply(ControlCommand, address, reply);
    }
    case SalesPointers: {
        quint16 s1, e1, s2, e2;
        salePointers(s1, e1, s2, e2);
        QByteArray reply(ScalePacket::DataSize, '\0');
        putLe16(reply, 0, s1);
        putLe16(reply, 2, e1);
        putLe16(reply, 4, s2);
        putLe16(reply, 6, e2);
        return dataReply(ControlCommand, address, reply);
    }
    case MarkSalesRead:
        // A read mark uses up the same refusal count as a clear.
        if (refusesClear())
            return refusal();
        markSalesRead(le16(data, 0));
        return acknowledge();
    case Flush:
        return acknowledge();
    case SalesCount: {
        QByteArray reply(ScalePacket::DataSize, '\0');
        const auto count = static_cast<quint32>(FData.sales.size());
        // The record count is written high byte first into bytes 4..7: 300 records give 00 00 01
        // 2C.
        for (int i = 0; i < 4; ++i)
            reply[4 + i] = static_cast<char>((count >> (24 - 8 * i)) & 0xFF);
        return dataReply(ControlCommand, address, reply);
    }
    default:
        return refusal();
    }
}

ScaleDevice::Reply ScaleDevice::program(quint16 address, const QByteArray& data)
{
    if (address == ProgramUpdate::EnterAddress) {
        // The scale restarts into its loader: the PC connects again before sending pages. An
        // update stopped half-way is taken up again where it was.
        if (!FUpdateMode) {
            FUpdateMode = true;
            FConnected = false;
            FData.programPages.clear();
        }
        return acknowledge();
    }
    // A restart is counted only when update mode was on, but the session always ends, so the PC
    // must connect again.
    if (address == ProgramUpdate::LeaveAddress) {
        if (FUpdateMode) {
            FUpdateMode = false;
            ++FData.restarts;
        }
        FConnected = false;
        return acknowledge();
    }
    // A page sent twice replaces the earlier copy.
    if (!FUpdateMode || address < ProgramUpdate::FirstPage)
        return refusal();
    FData.programPages.insert(address, data);
    return acknowledge();
}

ScaleDevice::Reply ScaleDevice::salesBlock(quint8 command, quint16 address)
{
    // An "LP" scale reads its blocks with 0x85 and every other kind with 0x88; the other command
    // is refused.
    const quint8 expected = FConfig.kind == "LP" ? SalesBlockLP : SalesBlockOther;
    if (command != expected)
        return refusal();
    // Block n carries records 2n and 2n+1, each cut or padded with 0xFF to 128 bytes; a missing
    // record stays 0xFF. With 3 records, block 1 is record 2 followed by 128 bytes of 0xFF.
    // Reading a block removes nothing.
    QByteArray reply(ScalePacket::DataSize, '\xFF');
    for (int k = 0; k < 2; ++k) {
        const int index = 2 * address + k;
        if (index < FData.sales.size())
            reply.replace(k * SaleSize, SaleSize, FData.sales.at(index).leftJustified(SaleSize, '\xFF', true));
    }
    return dataReply(command, address, reply);
}

void ScaleDevice::salePointers(quint16& s1, quint16& e1, quint16& s2, quint16& e2) const
{
    // Records are rounded up to pairs: 5 records use 3 pages. With salesFirstPage 1022 that gives
    // a first area of 0x23FE..0x23FF and a second area of 0x2000..0x2000. With no records, e1 is
    // s1 - 1 and s2 = e2 = 0.
    const int used = (static_cast<int>(FData.sales.size()) + 1) / 2;
    const int first = FData.salesFirstPage;
    const int inFirstArea = qMin(used, SalesRingPages - first);
    const int inSecondArea = used - inFirstArea;
    s1 = static_cast<quint16>(SalesRingBase + first);
    e1 = static_cast<quint16>(s1 + inFirstArea - 1);
    s2 = inSecondArea > 0 ? SalesRingBase : 0;
    e2 = inSecondArea > 0 ? static_cast<quint16>(SalesRingBase + inSecondArea - 1) : 0;
}

int ScaleDevice::unreadPageIndex(quint16 page) const
{
    if (page < SalesRingBase || page >= SalesRingBase + SalesRingPages)
        return -2;
    const int used = (static_cast<int>(FData.sales.size()) + 1) / 2;
    // Distance from the first unread page, modulo the ring. With first page 1022, page 0x2001
    // gives (1 - 1022 + 1024) % 1024 = 3; with only 3 pages used, it returns -1.
    const int index = (page - SalesRingBase - FData.salesFirstPage + SalesRingPages) % SalesRingPages;
    return index < used ? index : -1;
}

void ScaleDevice::markSalesRead(quint16 lastPage)
{
    // A page that holds nothing unread marks nothing: the PC read no page (it sends the page
    // before the first unread one).
    const int index = unreadPageIndex(lastPage);
    if (index < 0)
        return;
    // Drops two records per page up to and including lastPage (index 1 removes 4 records, fewer
    // when the last page held one), then moves the ring start past those pages, wrapping at 1024.
    FData.sales.remove(0, qMin<qsizetype>(2 * (index + 1), FData.sales.size()));
    FData.salesFirstPage = (FData.salesFirstPage + index + 1) % SalesRingPages;
}

QByteArray ScaleDevice::page(int bank, quint16 number) const
{
    // Only bank 0 holds data.
    if (bank != 0)
        return QByteArray(ScalePacket::DataSize, '\xFF');
    if (number == SecurityLogPage)
        return FData.securityLog.leftJustified(ScalePacket::DataSize, '\xFF', true);
    const int index = unreadPageIndex(number);
    // Outside the ring, a page reads its stored block, or all 0xFF when never written. Inside the
    // ring it is built from the sales list, and a page with nothing unread reads as all 0xFF.
    if (index == -2)
        return FData.memory.value(number, QByteArray(ScalePacket::DataSize, '\xFF'));
    QByteArray reply(ScalePacket::DataSize, '\xFF');
    for (int k = 0; index >= 0 && k < 2; ++k) {
        if (2 * index + k < FData.sales.size())
            reply.replace(k * SaleSize, SaleSize, FData.sales.at(2 * index + k).leftJustified(SaleSize, '\xFF', true));
    }
    return reply;
}

ScaleDevice::Reply ScaleDevice::dataReply(quint8 command, quint16 address, const QByteArray& data) const
{
    return { Reply::Data, ScalePacket::build(command, address, data) };
}

QByteArray ScaleDevice::capabilityData() const
{
    QByteArray data(ScalePacket::DataSize, '\0');
    const int messageClass = FConfig.messageClass;
    // Message class 1 or 2 marks byte 0; class 2 also marks byte 7 further down.
    if (messageClass == 1 || messageClass == 2)
        data[0] = static_cast<char>(0xAA);
    // The countdown fills bytes 1..255 with 255 down to 1 and returns at once, so byte 0 is the
    // only other field that survives.
    if (FConfig.pluClass == ScaleConfig::PluClass::Plu5120) {
        for (int i = 0; i < 255; ++i)
            data[i + 1] = static_cast<char>(255 - i);
        return data;
    }
    if (FConfig.pluClass == ScaleConfig::PluClass::NoLimit) {
        // Fills bytes 1..6; byte 8 is then written in order by kind "LP", message class 3 and font
        // type, so a later write wins.
        data.replace(1, 6, "LB1.00");
        if (FConfig.kind == "LP")
            data[8] = 'P';
    }
    if (messageClass == 2)
        data[7] = static_cast<char>(0xAA);
    if (messageClass == 3)
        data[8] = 2;
    if (FConfig.fontType == 3)
        data[8] = 0x12;
    else if (FConfig.fontType == 4)
        data[8] = 0x75;
    if (FConfig.messageCount) {
        // Marker at byte 9, then the count high byte first: 300 gives 0x01 0x2C.
        data[9] = static_cast<char>(0xAB);
        data[10] = static_cast<char>(*FConfig.messageCount >> 8);
        data[11] = static_cast<char>(*FConfig.messageCount & 0xFF);
    }
    // The name width is one byte; 0 reports no width.
    data[25] = static_cast<char>(FConfig.nameWidth);
    return data;
}
