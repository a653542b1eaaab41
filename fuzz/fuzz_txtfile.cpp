// Feeds arbitrary bytes to the ".TXT" reader (TCRfPLU and TPLUInfo): the conversion writes eight
// message lines per PLU and one record per non-blank line, whatever the lines hold.
#include "FuzzHome.h"

#include "config/TextRules.h"
#include "images/DataText.h"
#include "images/ImageBuildError.h"
#include "images/PluFile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzHome::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = FuzzHome::write(QStringLiteral("fuzz.TXT"), bytes);
    try {
        const QString plu = PluFile::convertText(path, FuzzHome::settings(), {});
        qsizetype lines = 0;
        for (const QByteArray& line : DataText::readLines(path))
            lines += TextRules::trimmed(line).isEmpty() ? 0 : 1;
        if (PluFile::read(plu).plus.size() != lines)
            abort();
        if (DataText::splitLines(FuzzHome::read(QStringLiteral("fuzz.MSG"))).size() != lines * 8)
            abort();
    } catch (const ImageBuildError&) {
    }
    return 0;
}
