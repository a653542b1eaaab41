// Feeds arbitrary bytes to the ".TXP" reader as a PLU text file and builds the images from the
// ".PLU" file it writes: a conversion either fails with ImageBuildError or gives one record per
// non-blank line, and the images are whole records.
#include "FuzzHome.h"

#include "config/TextRules.h"
#include "images/DataText.h"
#include "images/ImageBuildError.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzHome::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = FuzzHome::write(QStringLiteral("fuzz.TXP"), bytes);
    ImageSettings settings = FuzzHome::settings();
    settings.isShowRecomdays = (size % 2) == 0;
    ImageTarget target;
    target.pluClass = PluClass::Plu5120;
    try {
        const QString plu = PluFile::convertText(path, settings, target);
        qsizetype lines = 0;
        for (const QByteArray& line : DataText::readLines(path))
            lines += TextRules::trimmed(line).isEmpty() ? 0 : 1;
        if (PluFile::read(plu).plus.size() != lines)
            abort();
        if (!PluImageBuilder(settings, target).build(plu))
            abort();
        FuzzHome::checkRecords(FuzzHome::read(QStringLiteral("PLU.USR")), false);
    } catch (const ImageBuildError&) {
    }
    return 0;
}
