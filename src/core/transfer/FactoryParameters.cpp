/*
 * Reads facconfig.ini from the program folder into a FactoryParameters. The 256-byte block starts
 * with Marker, and bytes 1 to 255 come from their byte[k] keys. The firmware flag and path are
 * read as well.
 */
#include "FactoryParameters.h"

#include "config/CodePage.h"
#include "config/FileNames.h"
#include "config/IniFile.h"
#include "config/TextRules.h"

QByteArray FactoryParameters::keyOf(int k)
{
    // leftJustified pads k with spaces to three characters, so 42 gives "byte[42 ]" and 255 gives
    // "byte[255]".
    return "byte[" + QByteArray::number(k).leftJustified(3, ' ') + ']';
}

FactoryParameters FactoryParameters::read(const QString& programFolder)
{
    FactoryParameters parameters;
    const IniFile file(FileNames::findNoCase(programFolder, QLatin1String(FileName)));
    parameters.readable = file.readable();
    if (!parameters.readable)
        parameters.error = file.lastError();
    parameters.block = QByteArray(BlockSize, '\0');
    parameters.block[0] = static_cast<char>(Marker);
    for (int k = 1; k < BlockSize; ++k)
        parameters.block[k] = static_cast<char>(file.readInteger(Section, keyOf(k), 0) & 0xFF);
    parameters.writeFirmware = file.readBool(Section, "IsDownkDownProg", true);
    // The path is trimmed before it is turned into text.
    parameters.firmwarePath = CodePage::toText(TextRules::trimmed(file.readString(Section, "binFilePath")));
    return parameters;
}
