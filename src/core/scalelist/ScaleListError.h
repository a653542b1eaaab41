#pragma once

#include <QByteArray>
#include <QString>

// Why a scale list file (or a file moved for a machine) could not be read or written: the file,
// the line when one is to blame, the language key of the message and a detail such as the
// system's error text.
struct ScaleListError {
    QString FileName;
    int Line = 0; // 1-based; 0 when the whole file is meant
    QByteArray Key;
    QString Detail;

    bool isSet() const { return !Key.isEmpty(); }
    // "<file>(<line>): <message> (<detail>)" with the message in the process language.
    QString text() const;
};
