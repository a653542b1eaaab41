#pragma once

#include "images/TPlu.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// A PLU text file written line by line as the lines come (never gathered whole), each line
// ended by CR LF. The file appears, replacing the previous one, only when commit() succeeds with
// at least one line; until then, and after a failure or cancel, the previous file stays as it was.
class TxpOutput
{
public:
    explicit TxpOutput(const QString& path);

    bool open();
    void append(QByteArrayView line);
    // The record as a ".TXP" line.
    void append(const TPlu& record);
    // False when nothing was written (the previous file stays) or the file could not be saved.
    bool commit();
    void cancel();

    qint64 lines() const { return FLines; }
    QString error() const { return FError; }

private:
    bool flush();

    QSaveFile FFile;
    QByteArray FPending;
    qint64 FLines = 0;
    bool FFailed = false;
    QString FError;
};
