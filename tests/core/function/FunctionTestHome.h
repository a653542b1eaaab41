#pragma once

#include "TestFiles.h"

#include "config/SystemSettings.h"
#include "function/FunctionFiles.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

// A program folder of its own with a given SYSTEM.CFG and the settings loaded from it.
class FunctionTestHome
{
public:
    static QDateTime clock() { return QDateTime(QDate(2024, 3, 9), QTime(7, 5, 0)); }

    explicit FunctionTestHome(const QByteArray& systemCfg = {})
    {
        writeFile(path(QStringLiteral("SYSTEM.CFG")), systemCfg);
        settings = SystemSettings::load(dir.path());
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QByteArray readFile(const QString& name) const { return ::readFile(path(name)); }

    // FUNCTION.USR as PrepareFunction writes it; empty when it was not written.
    QByteArray build(const QByteArray& section = {}, bool factory = false, const TCustomBarcode& barcode = {})
    {
        const PrepareFunctionResult result = PrepareFunction(settings, section, factory, clock(), barcode);
        if (!result.written)
            return {};
        return readFile(QStringLiteral("FUNCTION.USR"));
    }

    QTemporaryDir dir;
    SystemSettings settings;
};
