/*
 * Builds the two texts of a SalesFileError: what() joins the raw file name, line, key and value
 * bytes. message() shows the file with native separators, looks the key up in the language table
 * and decodes at most the first 80 value bytes from the legacy code page.
 */
#include "SalesFileError.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"

#include <QDir>

namespace {

std::string plainText(const QString& file, qint64 line, const QByteArray& key, const QByteArray& value)
{
    QByteArray text = file.toUtf8();
    // A line of 0 or less stands for the whole file, so no ":LINE" part is written.
    if (line > 0)
        text += ':' + QByteArray::number(line);
    text += ": " + key;
    if (!value.isEmpty())
        text += ": " + value;
    return text.toStdString();
}

} // namespace

SalesFileError::SalesFileError(QString file, qint64 line, QByteArray key, QByteArray value)
    : std::runtime_error(plainText(file, line, key, value))
    , FFile(std::move(file))
    , FLine(line)
    , FKey(std::move(key))
    , FValue(std::move(value))
{
}

QString SalesFileError::message() const
{
    QString text = QDir::toNativeSeparators(FFile);
    if (FLine > 0)
        text += QLatin1Char(':') + QString::number(FLine);
    text += QStringLiteral(": ") + GetLangText(FKey);
    if (!FValue.isEmpty())
        text += QStringLiteral(": ") + CodePage::toText(FValue.left(80));
    return text;
}
