/*
 * Walks the new file and its snapshot in step. It writes each new line that differs from the
 * snapshot's line at the same position to the change file in the work directory. Lines of a .TXP
 * or .TXU file pass through as bytes; the others go through PluLineConverter. The first line the
 * converter rejects cancels the output and becomes the result.
 */
#include "ChangedLines.h"

#include "PluTextConvert.h"
#include "PluTextReader.h"
#include "TxpOutput.h"


#include <QFileInfo>

namespace {

bool isPluTextFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    // Only the suffix decides, in any case: "x.txu" passes through, "x.csv" is converted.
    return suffix.compare(QLatin1String("TXP"), Qt::CaseInsensitive) == 0 || suffix.compare(QLatin1String("TXU"), Qt::CaseInsensitive) == 0;
}

ImportResult failed(ImportResult::Status status, const QString& error)
{
    ImportResult result;
    result.status = status;
    result.error = error;
    return result;
}

} // namespace

ImportResult ExtractChangedLines(const QString& newFile, const QString& previousFile, const ImportSettings& settings,
                                 ImportControl* control)
{
    PluTextReader current(newFile, control);
    PluTextReader previous(previousFile);
    if (current.exists() && !current.open())
        return readerResult(current, 0);
    if (previous.exists() && !previous.open())
        return readerResult(previous, 0);

    TxpOutput output(settings.workDirectory + QLatin1String(ChangeFileName));
    if (!output.open())
        return failed(ImportResult::Status::WriteFailed, output.error());
    const bool passThrough = isPluTextFile(newFile);
    PluLineConverter converter(settings);
    // Once previous runs out it is not read again, so every later line of the new file counts as
    // changed.
    bool previousHasLines = previous.exists();
    QByteArrayView line;
    QByteArrayView before;
    while (current.exists() && current.next(line)) {
        if (previousHasLines)
            previousHasLines = previous.next(before);
        if (previousHasLines && before == line)
            continue;
        if (passThrough) {
            output.append(line);
            continue;
        }
        PluLineConverter::Outcome outcome = converter.convert(line, current.lineNumber());
        if (const TPlu* plu = std::get_if<TPlu>(&outcome)) {
            output.append(*plu);
        } else if (ImportFailure* failure = std::get_if<ImportFailure>(&outcome)) {
            output.cancel();
            ImportResult result;
            result.status = ImportResult::Status::Failed;
            result.failure = std::move(*failure);
            return result;
        }
    }
    // A reader that exists but reports a read error cancels the change file, even after every line
    // was handled.
    for (const PluTextReader* reader : { &current, &previous }) {
        const ImportResult read = readerResult(*reader, 0);
        if (reader->exists() && !read.ok()) {
            output.cancel();
            return read;
        }
    }
    ImportResult result;
    result.lines = output.lines();
    // Nothing changed: the output is discarded so no empty change file is left behind.
    if (output.lines() == 0)
        output.cancel();
    else if (!output.commit())
        return failed(ImportResult::Status::WriteFailed, output.error());
    return result;
}
