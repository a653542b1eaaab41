// The function settings block both ways: the first 256 bytes are a block read from a scale, the
// rest is a SYSTEM.CFG. The block is written to [Default] and [Set BarCode], and FUNCTION.USR is
// built from the file before and after.
#include "FuzzHome.h"

#include "config/IniFile.h"
#include "config/SystemSettings.h"
#include "function/FunctionBlock.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray block = input.left(FunctionBlock::BlockSize);
    block.resize(FunctionBlock::BlockSize, '\0');

    const QString path = FuzzHome::write(QStringLiteral("SYSTEM.CFG"), input.mid(FunctionBlock::BlockSize));

    SystemSettings settings;
    settings.ProgramFolder = FuzzHome::dir().path() + QLatin1Char('/');
    settings.SettingsFile = std::make_shared<IniFile>(path);
    const QDateTime now(QDate(2024, 3, 9), QTime(7, 5));
    const BarcodeElementTable table = BarcodeElementTable::fromSettings(settings);

    for (int pass = 0; pass < 2; ++pass) {
        const QByteArray section = FunctionBlock::chooseSection(*settings.SettingsFile, "10.0.0.5");
        const TCustomBarcode barcode = TCustomBarcode::fromIni(*settings.SettingsFile, "Set BarCode", table);
        const QByteArray packet = FunctionBlock::buildPacket(settings, section, false, now, barcode);
        quint16 sum = 0;
        for (int i = 0; i < FunctionBlock::PacketSize - 2; ++i)
            sum += static_cast<quint8>(packet[i]);
        if (packet.size() != FunctionBlock::PacketSize || static_cast<quint8>(packet[259]) != (sum & 0xFF)
            || static_cast<quint8>(packet[260]) != (sum >> 8))
            std::abort();
        if (pass == 0)
            FunctionBlock::applyBlock(settings, block, nullptr);
    }
    return 0;
}
