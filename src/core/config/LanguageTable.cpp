#include "LanguageTable.h"

#include "CodePage.h"
#include "LanguageDefaults.h"
#include "TextRules.h"

#include <QMutex>

namespace {

QByteArray unescapeOne(const QByteArray& text, char letter, char replacement)
{
    QByteArray out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (CodePage::isLeadByte(c) && i + 1 < n) {
            out += c;
            out += text[++i];
        } else if (c == '\\' && i + 1 < n && text[i + 1] == letter) {
            out += replacement;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A default text in the file's code page. A character the page lacks (the full-width comma of
// a Chinese keyboard in an English text) is replaced by its compatibility form first, so an
// English file gets "," rather than "?".
QByteArray encodeDefault(const QString& text, bool chinese)
{
    if (chinese)
        return CodePage::textToGbk(text);
    const QByteArray bytes = CodePage::fromText(text);
    if (CodePage::toText(bytes) == text)
        return bytes;
    return CodePage::fromText(text.normalized(QString::NormalizationForm_KC));
}

// The reader drops blanks around a value and one pair of enclosing double quotes; a default
// that starts or ends with a blank, or is itself enclosed in quotes, is written quoted.
QByteArray fileValue(const QByteArray& value)
{
    const bool blankEdge = !value.isEmpty() && (TextRules::isBlank(value.front()) || TextRules::isBlank(value.back()));
    const bool quoted = value.size() >= 2 && value.startsWith('"') && value.endsWith('"');
    return blankEdge || quoted ? '"' + value + '"' : value;
}

} // namespace

LanguageTable::LanguageTable(const QString& path, const QByteArray& languageSuffix)
    : FFile(path)
    , FChinese(isChineseSuffix(languageSuffix))
{
}

QString LanguageTable::fileName(const QByteArray& languageSuffix)
{
    // The suffix names a file in the program folder, never a path out of it.
    QString suffix = QString::fromLatin1(languageSuffix);
    for (QChar separator : { QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':') })
        suffix.replace(separator, QLatin1Char('_'));
    return QStringLiteral("tessra") + suffix + QStringLiteral(".lng");
}

bool LanguageTable::isChineseSuffix(const QByteArray& languageSuffix)
{
    return languageSuffix.isEmpty() || TextRules::equalsNoCase(languageSuffix, "_CN");
}

QByteArray LanguageTable::unescape(const QByteArray& text)
{
    // Two passes as the file format defines them: every backslash-r first, then every
    // backslash-n. A backslash that is the second byte of a double-byte character (GBK has
    // such characters) starts no escape.
    QByteArray out = unescapeOne(text, 'r', '\r');
    return unescapeOne(out, 'n', '\n');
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
        // An entry whose default is empty only needs to exist; rewriting it would touch the
        // file at every start.
        if (text.isEmpty() && FFile.valueExists(entry.section, entry.key))
            continue;
        FFile.writeString(entry.section, entry.key, fileValue(encodeDefault(text, FChinese)));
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
