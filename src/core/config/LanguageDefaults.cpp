#include "LanguageDefaults.h"

namespace {

const QList<LanguageDefault> kDefaults {
    { "Strings", "sButtonOK", "Ok", "确定" },
    { "Strings", "sButtonCancel", "Cancel", "取消" },
    { "FerrumForm", "Caption", "TESSRA", "TESSRA" },
};

} // namespace

const QList<LanguageDefault>& builtInLanguageDefaults()
{
    return kDefaults;
}

qsizetype builtInStringsCount()
{
    return 2;
}
