// Feeds arbitrary bytes to the trace-code merge as three files, cut at the first two 0x00 bytes: a
// day's trace-code file, the ".TXP" file and its ".MSG" file. A merged ".MSG" file ends with the
// long-form line, and merging the same codes into it again changes nothing.
#include "FuzzHome.h"

#include "tracecode/TraceCodeDayMerge.h"
#include "tracecode/TraceCodeFiles.h"
#include "tracecode/TraceCodeMerge.h"
#include "tracecode/TraceCodeTable.h"

#include "images/DataText.h"
#include "images/ImageBuildError.h"
#include "images/MessageFile.h"

#include <QDir>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzHome::start(argc, argv);
    QDir(FuzzHome::dir().path()).mkpath(QStringLiteral("codes"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = bytes.split('\0');
    const QByteArray codes = parts.value(0);
    const QByteArray plu = parts.value(1);
    const QByteArray messages = parts.value(2);

    const QDateTime now(QDate(2026, 5, 12), QTime(8, 0));
    FuzzHome::write(QStringLiteral("codes/c-20260512.txt"), codes);
    FuzzHome::write(QStringLiteral("shop.TXP"), plu);
    const QString messageFile = FuzzHome::write(QStringLiteral("shop.MSG"), messages);
    ScaleListSnapshot list;
    list.Rows[0].setCell(ScaleListLayout::ColSelectionMark, "Y");
    list.Rows[0].setCell(ScaleListLayout::ColAddress, "10.0.0.5");
    list.Rows[0].setCell(ScaleListLayout::ColPluFile, "shop.TXP");
    // Half the inputs merge as the day's second file: the earlier codes stay.
    TraceCodeTable table;
    if (size % 2)
        table.ensure("10.0.0.5").RefreshDate = now;
    const QString home = FuzzHome::dir().path() + QLatin1Char('/');
    const TraceCodeDayMerge::Outcome outcome =
        TraceCodeDayMerge::run(list, home, home + QStringLiteral("codes"), table, TraceCodeTable::pathIn(home), now);
    if (outcome.changedScales > 0) {
        const QByteArrayList written = DataText::splitLines(FuzzHome::read(QStringLiteral("shop.MSG")));
        if (written.isEmpty() || written.last() != QByteArray(1, MessageFile::LongFormMark))
            abort();
        try {
            MessageFile::read(messageFile);
        } catch (const ImageBuildError&) {
        }
    }

    QByteArrayList lines = TraceCodeMerge::toLongForm(DataText::splitLines(messages));
    const QList<TraceCodeFiles::Line> parsed = TraceCodeFiles::parse(codes);
    const QByteArrayList pluLines = DataText::splitLines(plu);
    TraceCodeMerge::mergeInto(lines, pluLines, parsed, size % 3 == 0);
    if (TraceCodeMerge::mergeInto(lines, pluLines, parsed, false))
        abort();
    return 0;
}
