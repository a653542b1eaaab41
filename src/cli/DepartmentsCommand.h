#pragma once

#include "Command.h"

// "departments": the department settings of DB/DeptSet.db as CSV on standard output.
// "departments --import FILE.csv" replaces them with the departments of the file (checked whole
// first: a faulty line is told with its number and value and nothing is changed);
// "departments --export FILE.csv" writes them to the file.
class DepartmentsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("departments"); }
    QString description() const override
    {
        return QStringLiteral("show the department settings, or import or export them as CSV");
    }
    QList<CommandOption> options() const override;
    int execute(const CommandLine& line, Console& console) override;
};
