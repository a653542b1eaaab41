#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A data file of the shop's that cannot be used (an image's input, the department list, the
// department settings). Carries the file, the line (or record) where the problem was found (0 when
// the file as a whole is at fault), a language key saying what is wrong and the offending value.
class DataFileError : public std::runtime_error
{
public:
    DataFileError(QString file, qint64 line, QByteArray key, QByteArray value = {});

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
