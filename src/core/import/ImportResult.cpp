/*
 * Fills a failure's language pattern by index with the line number, the field text and the bounds.
 * It appends the line separately when the pattern has no %0 or %d.
 */
#include "ImportResult.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/LanguageTable.h"

QString ImportFailure::message() const
{
    const QString line = QString::number(this->line);
    const QString pattern = GetLangText(key);
    QString text = FormatIndexed(pattern, QStringList { line, CodePage::toText(this->text) } + bounds);
    if (!pattern.contains(QLatin1String("%0")) && !pattern.contains(QLatin1String("%d")))
        text += QLatin1Char(' ') + FormatIndexed(GetLangText("sImportAtLine"), { line });
    return text;
}
