/*
 * Turns an update-file path into a PreparedUpdate. A missing file yields an error. A ".TXT" file
 * is only flagged as txt and left unread. Other files are converted into "updatefile.txm" in the
 * work directory unless they are ".TXP" or ".TXU" or asItStands is set, and the result is read
 * into content. Failures are kept in error rather than thrown. mergeIntoMain later merges content
 * into the main ".TXP" and keeps its failure in mergeError.
 */
#include "UpdatePreparation.h"

#include "config/LanguageTable.h"
#include "images/ImageBuildError.h"
#include "images/ImageSettings.h"
#include "images/MessageTable.h"
#include "images/SiblingFile.h"
#include "import/PluTextConvert.h"
#include "status/StatusSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr char ConvertedFileName[] = "updatefile.txm";

bool hasSuffix(const QString& path, const char* suffix)
{
    return QFileInfo(path).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

} // namespace

PreparedUpdate PreparedUpdate::prepare(const QString& file, const ImageSettings& settings, const QString& workDirectory, bool asItStands)
{
    PreparedUpdate prepared;
    prepared.file = file;
    prepared.read = file;
    // An empty path gives the bare message; a path that is not a file gets the native path
    // appended.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        prepared.error = GetLangText("sNoAssignPLUFile");
        if (!file.isEmpty())
            prepared.error += QLatin1Char(' ') + QDir::toNativeSeparators(file);
        return prepared;
    }
    // For a ".TXT" file, read stays equal to file and content stays empty.
    if (hasSuffix(file, "TXT")) {
        prepared.txt = true;
        return prepared;
    }
    try {
        // For example, "shop.csv" is converted into the work directory's "updatefile.txm", while
        // "a.TXP" is read as it stands.
        if (!asItStands && !hasSuffix(file, "TXP") && !hasSuffix(file, "TXU")) {
            const QString converted = QDir(workDirectory).filePath(QLatin1String(ConvertedFileName));
            // Any earlier conversion's file is removed before the new one is written.
            QFile::remove(converted);
            const ImportResult result = convertPluTextTo(file, converted, ImportSettings::fromProcess());
            if (!result.ok()) {
                prepared.error = QDir::toNativeSeparators(file) + QStringLiteral(": ")
                    + (result.failure ? result.failure->message() : result.error);
                return prepared;
            }
            prepared.read = converted;
        }
        // Only a ".TXP" read directly gets its "MSG" sibling converted; the converted ".txm" does
        // not.
        if (hasSuffix(prepared.read, "TXP"))
            MessageTable::convert(SiblingFile::withExtension(prepared.read, QStringLiteral("MSG")), prepared.read, settings);
        prepared.content = UpdateFile::read(prepared.read, settings);
    } catch (const ImageBuildError& error) {
        prepared.error = error.message();
    }
    return prepared;
}

void PreparedUpdate::mergeIntoMain(TxpMerge::Mode mode, const ImageSettings& settings, StatusLines& status)
{
    // Unusable updates and ".TXT" files are not merged.
    if (!usable() || txt)
        return;
    const QString main = TxpMerge::mainFileOf(file);
    // When the main file and the file read resolve to the same path, ignoring case, there is
    // nothing to merge into.
    if (QFileInfo(main).absoluteFilePath().compare(QFileInfo(read).absoluteFilePath(), Qt::CaseInsensitive) == 0)
        return;
    status.AddLine(GetLangText("sIndexTXPFile") + QStringLiteral("..."));
    const QString modifying = GetLangText("sModifyTXPFile") + QStringLiteral("...");
    try {
        TxpMerge::merge(main, content.plus, content.lines, mode, settings,
                        [&](int done, int total) { status.ShowCount(modifying, done, total); });
        // merged is set only when the merge returns without throwing, and a thrown error is kept
        // in mergeError for the step to report.
        merged = true;
    } catch (const ImageBuildError& error) {
        mergeError = error.message();
    }
}
