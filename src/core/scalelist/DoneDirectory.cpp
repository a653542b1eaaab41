/*
 * Moves a finished file from the work directory into the done directory. It copies the file in 64
 * KiB chunks through a save file, hashing the bytes as they pass, then re-reads both the copy and
 * the original, and deletes the original only when both digests match the hash of what was copied.
 * Every failure goes through fail, which fills the optional error record and returns false, so the
 * original stays where it was.
 */
#include "DoneDirectory.h"

#include "config/FileNames.h"
#include "config/FileRead.h"
#include "config/LanguageTable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace DoneDirectory {

namespace {

// Reading 64 KiB at a time keeps memory use flat for a file of any size.
constexpr qint64 kChunk = 1 << 16;

// Returns false so a caller can write return fail(...); error may be null, and the line is 0
// because a whole file is meant.
bool fail(ScaleListError* error, const QString& fileName, const char* key, const QString& detail)
{
    if (error)
        *error = ScaleListError { fileName, 0, key, detail };
    return false;
}

// The SHA-256 of a file, or an empty array when it cannot be read.
QByteArray digestOf(const QString& fileName)
{
    QFile file(fileName);
    // An empty result never equals a real SHA-256, so an unreadable file fails the comparisons in
    // moveFile.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

} // namespace

QString path(const QString& programDirectory)
{
    return QDir(programDirectory).filePath(QStringLiteral("bak"));
}

bool ensureExists(const QString& programDirectory)
{
    return QDir().mkpath(path(programDirectory));
}

bool moveFile(const QString& workDirectory, const QString& fileName, const QString& programDirectory,
              ScaleListError* error)
{
    const QString source = FileNames::findNoCase(workDirectory, fileName);
    const QFileInfo sourceInfo(source);
    const QString target = QDir(path(programDirectory)).filePath(sourceInfo.fileName());
    // Checked first, so a done directory that cannot be created fails before any file is opened.
    if (!ensureExists(programDirectory))
        return fail(error, path(programDirectory), CopyErrorKey, {});
    // When the work directory is bak itself, source and target are one file: copying it onto
    // itself and then deleting the original would lose it, so nothing is done.
    if (QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == sourceInfo.canonicalFilePath())
        return true;

    // A pipe or a device named like a done file would block the copy or never end it.
    if (!sourceInfo.isFile())
        return fail(error, source, CopyErrorKey, GetLangText(FileRead::NotRegularKey));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, source, CopyErrorKey, in.errorString());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an older
    // file of that name survives a failed copy.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, target, CopyErrorKey, out.errorString());
    // The digest covers the bytes actually read, not the file as it may be later.
    QCryptographicHash copied(QCryptographicHash::Sha256);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        if (in.error() != QFileDevice::NoError)
            return fail(error, source, CopyErrorKey, in.errorString());
        if (out.write(chunk) != chunk.size())
            return fail(error, target, CopyErrorKey, out.errorString());
        copied.addData(chunk);
    }
    in.close();
    if (!out.commit())
        return fail(error, target, CopyErrorKey, out.errorString());

    const QByteArray digest = copied.result();
    // Re-reading the target proves the committed copy holds those bytes; re-reading the source
    // catches a file rewritten during the copy, which is then kept with SourceChangedKey.
    if (digestOf(target) != digest)
        return fail(error, target, CopyErrorKey, {});
    if (digestOf(source) != digest)
        return fail(error, source, SourceChangedKey, {});
    QFile original(source);
    // Reached only when both digests match; a failed delete leaves the file in both places.
    if (!original.remove())
        return fail(error, source, DeleteErrorKey, original.errorString());
    return true;
}

} // namespace DoneDirectory
