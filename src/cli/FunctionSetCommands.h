#pragma once

#include "Command.h"

// "function-set": the set-function editor's page without the window. Without options it prints
// the page as the editor shows it ([Default] of SYSTEM.CFG with the editor's defaults and the
// custom barcode). --export FILE saves it as [Default] of FILE; --load FILE takes a page exported
// before, --default the factory values of [DefaultValue]; --set KEY=VALUE changes one value
// within its control's range. A changed page is written to [Default] of SYSTEM.CFG as closing
// the window does.
class FunctionSetCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("function-set"); }
    QString description() const override
    {
        return QStringLiteral("print, export, load or reset the function settings of the set-function editor");
    }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};

// "build-barcodes": the two blocks of the extended custom barcodes of BarcodeSet.db, checked, as
// scale image records in EXTBARCODE.USR of the program folder.
class BuildBarcodesCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("build-barcodes"); }
    QString description() const override
    {
        return QStringLiteral("build EXTBARCODE.USR from the extended custom barcodes of BarcodeSet.db");
    }
    QList<CommandOption> options() const override { return {}; }
    int execute(const CommandLine& line, Console& console) override;
};
