/*
 * Loads and saves a DownloadChoice in its ini section. One key table pairs each key with the flag
 * it stands for, so load and save always walk the same keys in the same order. The logo picture
 * name is converted between text and code-page bytes in both directions.
 */
#include "DownloadChoice.h"

#include "config/CodePage.h"
#include "config/IniFile.h"

#include <array>
#include <utility>

namespace {

template<typename Choice>
auto fields(Choice& choice)
{
    // The pointers aim into choice itself, so the table is only usable while that object lives;
    // load writes through them and save reads through them.
    return std::array {
        std::pair { "Download Plu", &choice.plu },
        std::pair { "Download Label-D0", &choice.labelD0 },
        std::pair { "Download Label-D1", &choice.labelD1 },
        std::pair { "Download Function Set", &choice.functionSet },
        std::pair { "Download Single Font", &choice.singleFont },
        std::pair { "Download Double Font", &choice.doubleFont },
        std::pair { "Download Clear Account Data", &choice.clearAccount },
        std::pair { "Download User Weight unit", &choice.units },
        std::pair { "Download Input method", &choice.inputMethod },
        std::pair { "DownLoad Factory", &choice.factory },
        std::pair { "Download other font", &choice.otherFont },
        std::pair { "Download Logo", &choice.logo },
    };
}

constexpr char LogoPictureKey[] = "Logo Picture";

} // namespace

DownloadChoice DownloadChoice::load(const IniFile& settings)
{
    return load(settings, DownloadChoice {});
}

DownloadChoice DownloadChoice::load(const IniFile& settings, const DownloadChoice& defaults)
{
    DownloadChoice choice = defaults;
    // A key that is missing keeps the value the defaults gave, because the current flag is passed
    // as the fallback.
    for (const auto& [key, value] : fields(choice))
        *value = settings.readBool(Section, key, *value);
    // The default is turned back into code-page bytes first, so a missing key gives back exactly
    // the default text.
    choice.logoPicture = CodePage::toText(settings.readString(Section, LogoPictureKey, CodePage::fromText(choice.logoPicture)));
    return choice;
}

bool DownloadChoice::save(IniFile& settings) const
{
    // The key table needs a non-const choice, and save is const, so it reads the flags through a
    // copy.
    DownloadChoice copy = *this;
    // Every write is batched, and the result of the single commit is the one returned.
    settings.beginBatch();
    for (const auto& [key, value] : fields(copy))
        settings.writeBool(Section, key, *value);
    // A choice that never named a picture leaves the key out.
    if (!logoPicture.isEmpty())
        settings.writeString(Section, LogoPictureKey, CodePage::fromText(logoPicture));
    return settings.commitBatch();
}
