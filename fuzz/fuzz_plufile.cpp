// Feeds arbitrary bytes to the ".PLU" reader and the PLU pass: a file either fails cleanly
// (ImageBuildError or a version other than 251, leaving the previous images alone) or gives whole
// image records.
#include "FuzzHome.h"

#include "images/ImageBuildError.h"
#include "images/PluImageBuilder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzHome::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Most inputs would fail the magic and version check; give half of them a valid header.
    if (size > 0 && (data[0] & 1))
        bytes.prepend(QByteArray("PL\xFB\x00", 4));
    const QString path = FuzzHome::write(QStringLiteral("fuzz.PLU"), bytes);
    FuzzHome::write(QStringLiteral("PLU.USR"), "previous");
    ImageTarget target;
    target.pluClass = static_cast<PluClass>(size % 3);
    target.messageClass = static_cast<int>(size % 4);
    target.messageCount = static_cast<int>(size % 64);
    target.nameWidth = size % 5 == 0 ? 30 : 36;
    bool built = false;
    try {
        built = PluImageBuilder(FuzzHome::settings(), target).build(path);
    } catch (const ImageBuildError&) {
    }
    const QByteArray image = FuzzHome::read(QStringLiteral("PLU.USR"));
    if (!built) {
        if (image != "previous")
            abort();
        return 0;
    }
    FuzzHome::checkRecords(image, false);
    FuzzHome::checkRecords(FuzzHome::read(QStringLiteral("MES.USR")), true);
    return 0;
}
