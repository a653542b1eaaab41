#pragma once

#include <QList>

// One entry of the built-in language table: the texts written into a language file that lacks
// them. Texts are UTF-8 in the source with the file's escapes ("\\r", "\\n") as written in the
// file; the Chinese text is stored GBK-encoded, the English one in the active code page.
struct LanguageDefault {
    const char* section;
    const char* key;
    const char* english;
    const char* chinese;
};

// The built-in table in its order: the "Strings" entries first, then the window sections
// (370 entries; "sBarCodeErrTips" is in it twice with the same texts). Its texts come from
// resources/lang/texts.tsv, like those of the shipped language files.
const QList<LanguageDefault>& builtInLanguageDefaults();

// Number of leading entries of the table that belong to section "Strings".
qsizetype builtInStringsCount();
