#include "LangFormat.h"

#include "config/LanguageTable.h"

QString FillMarkers(const QString& text, const QStringList& values)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const int index = text.at(i + 1).digitValue() - 1;
            if (index >= 0 && index < values.size()) {
                result += values.at(index);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString LangFormat(QByteArrayView key, const QStringList& values)
{
    return FillMarkers(GetLangText(key), values);
}
