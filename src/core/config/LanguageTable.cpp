#include "LanguageTable.h"

#include "CodePage.h"
#include "LanguageDefaults.h"
#include "TextRules.h"

#include <QMutex>

LanguageTable::LanguageTable(const QString& path, const QByteArray& languageSuffix)
    : FFile(path)
    , FChinese(isChineseSuffix(languageSuffix))
{
}

QString LanguageTable::fileName(const QByteArray& languageSuffix)
{
    return QStringLiteral("tessra") + QString::fromLatin1(languageSuffix) + QStringLiteral(".lng");
}

bool LanguageTable::isChineseSuffix(const QByteArray& languageSuffix)
{
    return languageSuffix.isEmpty() || TextRules::equalsNoCase(languageSuffix, "_CN");
}

QByteArray LanguageTable::unescape(const QByteArray& text)
{
    QByteArray out = text;
    out.replace("\\r", "\r");
    out.replace("\\n", "\n");
    return out;
}

QByteArray LanguageTable::escape(const QByteArray& text)
{
    QByteArray out = text;
    out.replace("\r", "\\r");
    out.replace("\n", "\\n");
    return out;
}

QByteArray LanguageTable::rawText(QByteArrayView section, QByteArrayView key, const QByteArray& fallback) const
{
    if (!FFile.valueExists(section, key))
        return fallback;
    return unescape(FFile.readString(section, key));
}

QString LanguageTable::text(QByteArrayView section, QByteArrayView key, const QString& fallback) const
{
    if (!FFile.valueExists(section, key))
        return fallback;
    return CodePage::toText(unescape(FFile.readString(section, key)));
}

QString LanguageTable::GetLangText(QByteArrayView key) const
{
    return text("Strings", key, CodePage::toText(key));
}

void LanguageTable::FillLanguageDefaults()
{
    const QList<LanguageDefault>& table = builtInLanguageDefaults();
    IniBatch batch(FFile);
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (i == builtInStringsCount()) {
            const QByteArray label34 = TextRules::trimmed(FFile.readString("SetFunForm", "Label34.Caption"));
            if (label34 == CodePage::textToGbk(u"所有条码类型"))
                FFile.writeString("SetFunForm", "Label34.Caption", CodePage::textToGbk(u"所有计重条码类型"));
            else if (label34 == "barcode type of all")
                FFile.writeString("SetFunForm", "Label34.Caption", "ALL Weight Barcode Type");
        }
        const LanguageDefault& entry = table[i];
        if (!TextRules::trimmed(FFile.readString(entry.section, entry.key)).isEmpty())
            continue;
        const QString text = QString::fromUtf8(FChinese ? entry.chinese : entry.english);
        FFile.writeString(entry.section, entry.key, FChinese ? CodePage::textToGbk(text) : CodePage::fromText(text));
    }
}

namespace {
QMutex processLanguageMutex;
std::shared_ptr<LanguageTable> processLanguageTable;
} // namespace

void setProcessLanguage(std::shared_ptr<LanguageTable> table)
{
    QMutexLocker lock(&processLanguageMutex);
    processLanguageTable = std::move(table);
}

std::shared_ptr<LanguageTable> processLanguage()
{
    QMutexLocker lock(&processLanguageMutex);
    return processLanguageTable;
}

QString GetLangText(QByteArrayView key)
{
    const std::shared_ptr<LanguageTable> table = processLanguage();
    if (!table)
        return CodePage::toText(key);
    return table->GetLangText(key);
}
