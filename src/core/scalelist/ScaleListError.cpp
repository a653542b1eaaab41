/*
 * Formats an error for display, e.g. "C:\lists\shop.L32(12): message (detail)"; the line is left
 * out when it is 0 and the detail when it is empty.
 */
#include "ScaleListError.h"

#include "config/LanguageTable.h"

#include <QDir>

QString ScaleListError::text() const
{
    QString result = QDir::toNativeSeparators(FileName);
    if (Line > 0)
        result += QStringLiteral("(%1)").arg(Line);
    result += QStringLiteral(": ") + GetLangText(Key);
    if (!Detail.isEmpty())
        result += QStringLiteral(" (") + Detail + QLatin1Char(')');
    return result;
}
