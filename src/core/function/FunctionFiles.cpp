/*
 * Moves the 256-byte function block between SYSTEM.CFG and files in the program folder.
 * PrepareFunction picks the section, builds the packet from it and saves FUNCTION.USR.
 * UpLoadFunction checks the size, keeps a raw copy, then applies the block to SYSTEM.CFG. The
 * overloads without settings use the process-wide settings and custom barcode.
 */
#include "FunctionFiles.h"

#include "FunctionBlock.h"

#include "config/FileNames.h"
#include "config/IniFile.h"
#include "config/SystemSettings.h"

#include <QSaveFile>

namespace {

bool saveWhole(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile file(path);
    // commit runs only after every byte was written. A QSaveFile that is not committed discards
    // its temporary file, leaving the target untouched.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    // error may be null; the failure is then reported only by the return value.
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
}

} // namespace

PrepareFunctionResult PrepareFunction(const SystemSettings& settings, const QByteArray& section, bool factory,
                                      const QDateTime& now, const TCustomBarcode& barcode)
{
    PrepareFunctionResult result;
    // The section chooseSection picked is recorded, and the packet below is built from that
    // section rather than from the argument.
    result.section = FunctionBlock::chooseSection(*settings.SettingsFile, section);
    result.path = FileNames::findNoCase(settings.ProgramFolder, QLatin1String(FunctionFileName));
    result.packet = FunctionBlock::buildPacket(settings, result.section, factory, now, barcode);
    // The packet and path stay in the result even when the save fails.
    result.written = saveWhole(result.path, result.packet, &result.error);
    return result;
}

PrepareFunctionResult PrepareFunction(const QByteArray& section, bool factory)
{
    return PrepareFunction(systemSettings(), section, factory, QDateTime::currentDateTime(), CustomBarcode());
}

bool UpLoadFunction(const SystemSettings& settings, const QByteArray& block, TCustomBarcode* barcode, QString* error)
{
    if (block.size() != FunctionBlock::BlockSize) {
        if (error)
            *error = QStringLiteral("a function block has %1 bytes, not %2").arg(FunctionBlock::BlockSize).arg(block.size());
        return false;
    }
    const QString copy = FileNames::findNoCase(settings.ProgramFolder, QLatin1String(UploadedParameterFileName));
    // The raw copy is saved before the block is applied, so it remains even when applying fails.
    if (!saveWhole(copy, block, error))
        return false;
    if (!FunctionBlock::applyBlock(settings, block, barcode)) {
        if (error)
            *error = settings.SettingsFile->lastError();
        return false;
    }
    return true;
}

bool UpLoadFunction(const QByteArray& block, QString* error)
{
    TCustomBarcode barcode;
    if (!UpLoadFunction(systemSettings(), block, &barcode, error))
        return false;
    // The process-wide barcode changes only after the whole upload succeeded.
    SetCustomBarcode(barcode);
    return true;
}
