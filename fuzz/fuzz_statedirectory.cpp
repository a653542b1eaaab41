// A simulated scale's state directory as a test or an earlier run left it: the input holds the
// files memory.txt, blocks.txt, function.bin, securitylog.bin, sales.bin, salespage.txt,
// program.txt and factory.bin in this order, each
// ended by a line "%%" (a file after the last one given is missing). A directory is either
// refused with an error naming one of its files, or read; what was read is saved and read back
// unchanged.
#include "FuzzHome.h"

#include "ScaleDevice.h"
#include "StateDirectory.h"

#include <QDir>

#include <array>

namespace {

constexpr std::array<const char*, 8> FileNames { "memory.txt", "blocks.txt",    "function.bin", "securitylog.bin",
                                                 "sales.bin",  "salespage.txt", "program.txt",  "factory.bin" };
const QByteArray Separator("\n%%\n");

QString freshDirectory(const char* name)
{
    QDir dir(FuzzHome::dir().filePath(QLatin1String(name)));
    dir.removeRecursively();
    if (!dir.mkpath(QStringLiteral(".")))
        abort();
    return dir.path();
}

bool sameData(const ScaleData& a, const ScaleData& b)
{
    return a.memory == b.memory && a.blocks == b.blocks && a.functionBlock == b.functionBlock && a.securityLog == b.securityLog
        && a.sales == b.sales && a.salesFirstPage == b.salesFirstPage && a.programPages == b.programPages
        && a.factoryParameters == b.factoryParameters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString loaded = freshDirectory("loaded");
    qsizetype at = 0;
    for (const char* name : FileNames) {
        if (at > input.size())
            break;
        qsizetype end = input.indexOf(Separator, at);
        if (end < 0)
            end = input.size();
        FuzzHome::write(QStringLiteral("loaded/") + QLatin1String(name), input.mid(at, end - at));
        at = end + Separator.size();
    }

    ScaleData first;
    QString error;
    if (!StateDirectory::load(loaded, first, &error)) {
        const bool named = std::any_of(FileNames.begin(), FileNames.end(),
                                       [&](const char* name) { return error.contains(QDir(loaded).filePath(QLatin1String(name))); });
        if (!named)
            abort();
        return 0;
    }
    for (const QByteArray& block : first.memory) {
        if (block.size() != 256)
            abort();
    }
    for (const QByteArray& page : first.programPages) {
        if (page.size() != 256)
            abort();
    }
    for (const QByteArray& record : first.sales) {
        if (record.size() != 128)
            abort();
    }
    if (first.salesFirstPage < 0 || first.salesFirstPage >= ScaleDevice::SalesRingPages)
        abort();

    const QString saved = freshDirectory("saved");
    if (!StateDirectory::save(saved, first, &error))
        abort();
    ScaleData second;
    if (!StateDirectory::load(saved, second, &error) || !sameData(first, second))
        abort();
    return 0;
}
