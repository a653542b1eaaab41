/*
 * Holds what the scales of one account upload share and keeps which stored rows reached this run's
 * account files. begin must come before any scale: it checks that the writer opened, restarts the
 * account files, appends the accounts earlier runs left pending while noting their rows, and loads
 * the department table and, for Chinese names, the LFZK list. Each scale's transfer then takes its
 * decoding from decodingFor and hands its stored batch to writeLines, which notes the rows under
 * FMutex. finish takes all noted rows and reports them to the writer as delivered.
 */
#include "AccountUploadRun.h"

#include "SalesFileError.h"
#include "SalesWriter.h"

#include "app/LangFormat.h"
#include "config/LanguageTable.h"
#include "images/ImageSettings.h"
#include "images/LfzkList.h"

// FSettings is declared before FFiles, so FFiles is built from the moved-in settings; the
// department table starts empty so departments() has a table before begin loads one.
AccountUploadRun::AccountUploadRun(SalesSettings settings, SalesWriter& writer)
    : FSettings(std::move(settings))
    , FWriter(writer)
    , FFiles(FSettings.workDirectory, FSettings.priceDecimals)
    , FDepartments(std::make_shared<DepartmentTable>())
{
}

bool AccountUploadRun::begin(QStringList& lines)
{
    // An empty text means the writer opened its database.
    const QString openError = FWriter.openError();
    if (!openError.isEmpty()) {
        lines.append(GetLangText("sSalesOpenError") + QStringLiteral(": ") + openError);
        return false;
    }
    QString error;
    if (!FFiles.startRun(&error)) {
        lines.append(GetLangText("sAccountFileError") + QStringLiteral(": ") + error);
        return false;
    }
    try {
        // get() blocks on the writer's query and rethrows its failure, caught below as an open
        // error.
        for (const PendingAccounts& pending : FWriter.pendingAccounts().get()) {
            if (!FFiles.append(pending.accounts, &error)) {
                lines.append(GetLangText("sAccountFileError") + QStringLiteral(": ") + error);
                return false;
            }
            FWritten.append(pending.rows);
            lines.append(LangFormat("sAccountPendingWritten", { QString::number(pending.accounts.size()), QString::fromLatin1(pending.rows.scaleId) }));
        }
    } catch (const std::exception& e) {
        lines.append(GetLangText("sSalesOpenError") + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return false;
    }
    try {
        // A table that cannot be read leaves the empty one and adds its message; only a
        // "SINGAPORE" installation stops the run over it.
        FDepartments = std::make_shared<DepartmentTable>(DepartmentTable::load(FSettings.departmentsPath()));
    } catch (const SalesFileError& e) {
        lines.append(e.message());
        if (FSettings.companyId == "SINGAPORE")
            return false;
    }
    // The LFZK list is loaded only for Chinese names; otherwise FLfzk stays empty.
    if (FSettings.chineseNames()) {
        ImageSettings imageSettings;
        imageSettings.programFolder = FSettings.programFolder;
        imageSettings.fullCode = FSettings.fullCode;
        FLfzk = LfzkList::load(imageSettings);
    }
    return true;
}

AccountDecoding AccountUploadRun::decodingFor(PluClass pluClass, int nameWidth, QList<quint16> userFont) const
{
    AccountDecoding decoding;
    decoding.priceDecimals = FSettings.priceDecimals;
    decoding.lfcodeLen = FSettings.lfcodeLen;
    decoding.nameWidth = nameWidth;
    decoding.chineseNames = FSettings.chineseNames();
    // The code map is built only for Chinese names; other decodings keep its default.
    if (decoding.chineseNames)
        decoding.codes = ScaleCodeMap(FLfzk, std::move(userFont), pluClass, FSettings.fullCode);
    return decoding;
}

bool AccountUploadRun::writeLines(const StoredBatch& stored, QString* error)
{
    // With no pending rows there is nothing to append, and that counts as success.
    if (!stored.pending)
        return true;
    // Pre-formatted lines are used when the batch has them, else its account lines.
    if (!(stored.formattedLines ? FFiles.append(*stored.formattedLines, error) : FFiles.append(stored.accountLines, error)))
        return false;
    // The lock guards only FWritten, which several sessions may append to.
    QMutexLocker lock(&FMutex);
    FWritten.append(*stored.pending);
    return true;
}

bool AccountUploadRun::finish(QString* error)
{
    QList<PendingSales> written;
    {
        QMutexLocker lock(&FMutex);
        // Swapping under the lock empties FWritten, so the delivery call runs without the lock and
        // a second finish finds nothing to deliver.
        written.swap(FWritten);
    }
    if (written.isEmpty())
        return true;
    try {
        // On failure the swapped rows are not put back into FWritten; error receives the exception
        // text.
        FWriter.delivered(written).get();
        return true;
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
}
