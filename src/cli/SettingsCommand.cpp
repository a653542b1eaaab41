#include "SettingsCommand.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "function/BarcodeElementTable.h"

int SettingsCommand::execute(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (!arguments.isEmpty()) {
        err << "tessra-cli settings: unexpected argument \"" << arguments.first() << "\"\n";
        return 2;
    }
    const SystemSettings& settings = systemSettings();
    for (const auto& [key, value] : settings.effectiveValues())
        out << QString::fromLatin1(key) << '=' << CodePage::toText(value) << '\n';
    const BarcodeElementTable elements = BarcodeElementTable::fromSettings(settings);
    for (const TSetBarCode& element : elements.entries())
        out << "Set BarCode Language/name" << element.Id << '=' << CodePage::gbkToText(element.Name) << '\n';
    return 0;
}
