#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A file of the sales side (the department list, the department settings) that cannot be used:
// the file, the line where the fault was found (0 for the whole file), a language key saying what
// is wrong and the offending value.
class SalesFileError : public std::runtime_error
{
public:
    SalesFileError(QString file, qint64 line, QByteArray key, QByteArray value = {});

    const QString& file() const { return FFile; }
    qint64 line() const { return FLine; }
    const QByteArray& key() const { return FKey; }
    const QByteArray& value() const { return FValue; }

    // "FILE:LINE: text of the key: value", the key's text in the process language.
    QString message() const;

private:
    QString FFile;
    qint64 FLine;
    QByteArray FKey;
    QByteArray FValue;
};
