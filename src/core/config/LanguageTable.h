#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The language file ("tessra" + suffix + ".lng" in the program folder): message texts in section
// "Strings", window texts in one section per window. Values carry the escapes "\r" and "\n".
class LanguageTable
{
public:
    LanguageTable(const QString& path, const QByteArray& languageSuffix);

    static QString fileName(const QByteArray& languageSuffix);
    // Chinese defaults when the suffix is "_CN" (any case) or empty.
    static bool isChineseSuffix(const QByteArray& languageSuffix);
    // "\r" becomes a carriage return, then "\n" a line feed.
    static QByteArray unescape(const QByteArray& text);
    static QByteArray escape(const QByteArray& text);

    bool chinese() const { return FChinese; }
    IniFile& file() { return FFile; }

    // The raw bytes of [section] key, unescaped; fallback when the file has no such key.
    QByteArray rawText(QByteArrayView section, QByteArrayView key, const QByteArray& fallback) const;
    // The text of [section] key decoded from the code page; fallback when missing.
    QString text(QByteArrayView section, QByteArrayView key, const QString& fallback) const;
    // [Strings] key, or the key's own name when the file has none.
    QString GetLangText(QByteArrayView key) const;

    // Writes every built-in entry whose value, trimmed, is empty; repairs the old
    // [SetFunForm] "Label34.Caption" texts between the "Strings" and the window entries.
    void FillLanguageDefaults();

private:
    IniFile FFile;
    bool FChinese;
};

// The language file of the process, set once by the settings loader.
void setProcessLanguage(std::shared_ptr<LanguageTable> table);
std::shared_ptr<LanguageTable> processLanguage();

// [Strings] key of the process language file, or the key's name when there is none.
QString GetLangText(QByteArrayView key);
