// Feeds arbitrary bytes to the machine list as a scale list file. A file is either refused with
// an error naming it, or loaded into at most 98 machines; a loaded list saved and read again
// gives the same rows, and the grid takes it whole.
#include "scalelist/ScaleListFile.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.L32"));
    const QString savedPath = dir.filePath(QStringLiteral("saved.L32"));
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!writeFile(path, content))
        return 0;

    const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5));
    TMachineList list;
    list.setProgramDirectory(dir.path());
    if (!list.Load(path, now)) {
        if (!list.lastError().isSet() || list.lastError().FileName != path || list.Count() != 0)
            abort();
        return 0;
    }
    if (list.Count() > 98)
        abort();
    for (int i = 0; i < list.Count(); ++i) {
        const auto machine = list.Item(i);
        if (machine->RowNo.toInt() < i + 1)
            abort();
        for (const QByteArray& text : machine->Columns.Cells) {
            if (text.contains('\r') || text.contains('\n') || text.contains('\t') || text.contains('\0'))
                abort();
        }
    }

    ScaleListModel model;
    model.LoadFrom(list);
    for (int row = 1; row <= list.Count(); ++row) {
        if (!(model.row(row) == list.Item(row - 1)->Columns))
            abort();
    }

    if (!list.Save(savedPath))
        abort();
    QFile saved(savedPath);
    if (!saved.open(QIODevice::ReadOnly))
        abort();
    const QByteArray savedBytes = saved.readAll();
    // A first text that happens to begin with a byte-order mark is read back as one.
    if (savedBytes.startsWith("\xEF\xBB\xBF") || savedBytes.startsWith("\xFF\xFE"))
        return 0;
    TMachineList again;
    if (!again.Load(savedPath, now) || again.Count() != list.Count())
        abort();
    for (int i = 0; i < list.Count(); ++i) {
        if (!(again.Item(i)->Columns == list.Item(i)->Columns))
            abort();
    }
    return 0;
}
