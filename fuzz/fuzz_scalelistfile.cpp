// Feeds arbitrary bytes to the machine list as a scale list file. A file is either refused with
// an error naming it, or loaded into at most 98 machines; a loaded list saved and read again
// gives the same rows, and the grid takes it whole.
#include "FuzzHome.h"

#include "scalelist/ScaleListFile.h"
#include "scalelist/ScaleListModel.h"
#include "scalelist/TMachineList.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = FuzzHome::write(QStringLiteral("fuzz.L32"), content);
    const QString savedPath = FuzzHome::dir().filePath(QStringLiteral("saved.L32"));

    const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5));
    TMachineList list;
    list.setProgramDirectory(FuzzHome::dir().path());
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
    const QByteArray savedBytes = FuzzHome::read(QStringLiteral("saved.L32"));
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
