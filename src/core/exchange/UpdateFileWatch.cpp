/*
 * Turns an update file that another program rewrites into a change file by comparing it with a
 * snapshot copy. On first sight, the whole file is written as the change file and then saved as
 * the snapshot. Later checks skip a file whose modification time equals the snapshot's; otherwise
 * ExtractChangedLines writes the differing lines and the snapshot is refreshed. copyKeepingTime
 * gives each copy the source's time so that the time test works.
 */
#include "UpdateFileWatch.h"

#include "config/FileNames.h"
#include "import/ChangedLines.h"
#include "import/PluTextCheck.h"
#include "import/PluTextConvert.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool isPluTextFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    // The suffix is compared ignoring letter case, so "plu.txp" counts as a PLU text file.
    return suffix.compare(QLatin1String("TXP"), Qt::CaseInsensitive) == 0 || suffix.compare(QLatin1String("TXU"), Qt::CaseInsensitive) == 0;
}

// Copies whole or not at all; the copy gets the source's modification time.
bool copyKeepingTime(const QString& source, const QString& target)
{
    QFile in(source);
    QSaveFile out(target);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // copy leaves any earlier target untouched.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0) {
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) != read) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
    // The time is set after commit because commit replaces the file; setFileTime needs the file
    // open.
    QFile copy(target);
    return copy.open(QIODevice::ReadWrite) && copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
}

} // namespace

bool CheckUpdateFileChange(const QString& name, const ImportSettings& settings, const AskImportSettings& ask)
{
    const QString folder = settings.workDirectory;
    const QString file = FileNames::findNoCase(folder, name);
    const QString snapshot = folder + QLatin1String(UpdateSnapshotName);
    const QString changeFile = folder + QLatin1String(ChangeFileName);
    if (!QFileInfo(file).isFile())
        return false;
    const bool ownFormat = isPluTextFile(file);

    if (!QFileInfo::exists(snapshot)) {
        // The change file first: should it fail, the next check starts over.
        const bool written = ownFormat ? copyKeepingTime(file, changeFile)
                                       : ConvertPluText(file, QLatin1String(ChangeFileName), settings).ok();
        return written && copyKeepingTime(file, snapshot);
    }

    // Equal times mean untouched; the contents are not compared.
    if (QFileInfo(file).lastModified() == QFileInfo(snapshot).lastModified())
        return false;

    std::optional<ImportSettings> asked;
    // Files in the program's own format are never checked; for a foreign file, the caller is asked
    // only when the given settings do not read it.
    if (!ownFormat && !CheckPluText(file, settings).ok()) {
        if (ask)
            asked = ask(file);
        if (!asked)
            return false;
    }
    const ImportSettings& used = asked ? *asked : settings;
    const ImportResult changes = ExtractChangedLines(file, snapshot, used);
    if (!changes.ok())
        return false;
    // The snapshot is refreshed only after the change file succeeded; if this copy fails, the next
    // check extracts the same changes again.
    if (!copyKeepingTime(file, snapshot))
        return false;
    // A newer time with identical lines gives 0 changed lines: the snapshot is refreshed, but
    // nothing counts as changed.
    return changes.lines > 0;
}
