#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A PC-side data file that an image cannot be built from. Carries the file, the line (or record)
// where the problem was found (0 when the file as a whole is at fault), a language key saying what
// is wrong and the offending value.
class ImageBuildError : public std::runtime_error
{
public:
    ImageBuildError(QString file, qint64 line, QByteArray key, QByteArray value = {});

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
