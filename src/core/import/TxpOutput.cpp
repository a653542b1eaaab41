/*
 * Builds an output file from CR LF-ended lines, gathering them in FPending and writing to a
 * QSaveFile once about 1 MiB has built up. commit() writes the rest and saves the file; cancel()
 * drops it. FFailed makes the first write error stick, so later flushes write nothing and commit()
 * fails. open() must come first.
 */
#include "TxpOutput.h"

#include "images/TxpLine.h"

namespace {

// Pending size at which an append writes to the file.
constexpr qsizetype kFlushSize = 1 << 20;

} // namespace

TxpOutput::TxpOutput(const QString& path)
    : FFile(path)
{
}

bool TxpOutput::open()
{
    if (!FFile.open(QIODevice::WriteOnly)) {
        FFailed = true;
        FError = FFile.errorString();
        return false;
    }
    FPending.reserve(kFlushSize + 4096);
    return true;
}

void TxpOutput::append(QByteArrayView line)
{
    FPending.append(line.data(), line.size());
    FPending.append("\r\n", 2);
    ++FLines;
    if (FPending.size() >= kFlushSize)
        flush();
}

void TxpOutput::append(const TPlu& record)
{
    TxpLine::appendTo(FPending, record);
    FPending.append("\r\n", 2);
    ++FLines;
    if (FPending.size() >= kFlushSize)
        flush();
}

bool TxpOutput::flush()
{
    if (FFailed)
        return false;
    if (!FPending.isEmpty() && FFile.write(FPending) != FPending.size()) {
        FFailed = true;
        FError = FFile.errorString();
    }
    FPending.clear();
    return !FFailed;
}

bool TxpOutput::commit()
{
    if (FLines == 0 || !flush()) {
        cancel();
        return false;
    }
    if (!FFile.commit()) {
        FError = FFile.errorString();
        return false;
    }
    return true;
}

void TxpOutput::cancel()
{
    FPending.clear();
    if (FFile.isOpen()) {
        FFile.cancelWriting();
        // Committing after cancelWriting closes the save file without replacing the target.
        FFile.commit();
    }
}
