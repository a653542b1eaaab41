#pragma once

#include "LanguageDefaults.h"

#include <span>

// The two halves of the built-in table, generated from resources/lang/texts.tsv by
// scripts/make-language-files.
std::span<const LanguageDefault> builtInStringsDefaults();
std::span<const LanguageDefault> builtInWindowDefaults();
