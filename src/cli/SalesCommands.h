#pragma once

#include "Command.h"

// "sales": the rows of a sale view for a period, filtered, grouped and summed as the view shows
// them; tab text on standard output, or exported to a .xlsx, .htm, .xml or .txt file.
class SalesCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("sales"); }
    QString description() const override { return QStringLiteral("show or export the sales of a period as a sale view shows them"); }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};

// "sale-report": the sale text report SalesR1.txt from the account file salelist.txt, as the
// selection panel of the main window makes it; prints the report's path.
class SaleReportCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("sale-report"); }
    QString description() const override { return QStringLiteral("write the sale text report SalesR1.txt from salelist.txt"); }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};
