// Feeds arbitrary bytes to the message readers: as a ".MSG" file beside a PLU file (standard,
// long and message-table forms), and as a ".MSU" file. MES.USR is always whole records.
#include "FuzzHome.h"

#include "images/ImageBuildError.h"
#include "images/MessageTable.h"
#include "images/MsuFile.h"
#include "images/PluFile.h"
#include "images/PluImageBuilder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzHome::start(argc, argv);
    FuzzHome::write(QStringLiteral("fuzz.PLU"), PluFile::encode({}, {}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ImageSettings settings = FuzzHome::settings();
    ImageTarget target;
    target.messageClass = static_cast<int>(size % 4);
    target.pluClass = PluClass::Plu1024;
    try {
        const QString msg = FuzzHome::write(QStringLiteral("fuzz.MSG"), bytes);
        const QString txp = FuzzHome::write(QStringLiteral("fuzz.TXP"), "1\tA\t1\r\n2\tB\t2\r\n");
        MessageTable::convert(msg, txp, settings);
        if (!PluImageBuilder(settings, target).build(FuzzHome::dir().filePath(QStringLiteral("fuzz.PLU"))))
            abort();
        FuzzHome::checkRecords(FuzzHome::read(QStringLiteral("MES.USR")), true);

        const QString msu = FuzzHome::write(QStringLiteral("fuzz.MSU"), bytes);
        FuzzHome::checkRecords(MsuFile::image(msu, settings, target, {}), false);
    } catch (const ImageBuildError&) {
    }
    return 0;
}
