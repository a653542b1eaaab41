// Feeds arbitrary bytes to the update file reader and the merge into a main ".TXP" file: every
// line keeps a slot (an empty PLU for a line that names none), the PLU and price update images
// are whole records of the right size, and the merge either refuses the main file with
// ImageBuildError or leaves one that reads back with every PLU of the update in it.
#include "FuzzHome.h"

#include "images/ImageBuildError.h"
#include "images/TxpMerge.h"
#include "images/UpdateFile.h"
#include "images/UpdateImages.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzHome::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ImageSettings settings = FuzzHome::settings();
    settings.languageCode = "ENGLISH";
    ImageTarget target;
    target.pluClass = size % 3 == 0 ? PluClass::Plu1024 : PluClass::Plu5120;
    const UpdateFile::Content content = UpdateFile::parse(bytes, QStringLiteral("fuzz.TXU"), settings);
    if (content.plus.size() != content.lines.size() || content.plus.size() != content.lineNumbers.size())
        abort();
    const QByteArray plu = UpdateImages::pluUpdate(content.plus, settings, target, {});
    FuzzHome::checkRecords(plu, false);
    if (plu.size() != (content.plus.size() + 3) / 4 * 261)
        abort();
    const QByteArray prices = UpdateImages::priceUpdate(content.plus, settings, target);
    FuzzHome::checkRecords(prices, false);

    // The input is the main file as well: merged into itself, every key stays and nothing is lost.
    const QString main = FuzzHome::write(QStringLiteral("fuzz.TXP"), bytes);
    try {
        TxpMerge::merge(main, content.named(), {}, size % 2 ? TxpMerge::Mode::Price : TxpMerge::Mode::Whole, settings);
        const UpdateFile::Content merged = UpdateFile::read(main, settings);
        for (const TPlu& plu : content.named()) {
            bool found = false;
            for (const TPlu& kept : merged.plus)
                found = found || TxpMerge::mergeKey(kept) == TxpMerge::mergeKey(plu);
            if (!found)
                abort();
        }
    } catch (const ImageBuildError&) {
    }
    return 0;
}
