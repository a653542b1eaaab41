/*
 * Writes the day's log file. fileName finds the dated name in the work directory without regard to
 * letter case. append adds CR LF-ended UTF-8 lines under one process-wide mutex. An absent or
 * empty file is written whole, with the mark in front, through a save file. A file whose first
 * bytes are not the mark is decoded by CodePage and rewritten as UTF-8 together with the new
 * lines. A file that already starts with the mark is opened for appending.
 */
#include "DayLog.h"

#include "config/CodePage.h"
#include "config/FileNames.h"
#include "config/FileRead.h"
#include "config/LanguageTable.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

namespace {

// Serializes every append in the process, so the head check and the rewrite or append that follows
// it never interleave with another thread's.
QMutex logMutex;

const QByteArray Utf8Mark("\xEF\xBB\xBF");

QByteArray linesBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QString describe(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(path, reason);
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed open, a short
// write or a failed commit leaves the old file as it was.
bool rewrite(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = describe(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

namespace DayLog {

QString fileName(const QString& workDirectory, const QDate& date)
{
    return FileNames::findNoCase(workDirectory, date.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".LOG"));
}

bool append(const QString& path, const QStringList& lines, QString* error)
{
    QMutexLocker lock(&logMutex);
    const QByteArray added = linesBytes(lines);
    QFile file(path);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = describe(path, GetLangText(FileRead::NotRegularKey));
        return false;
    }
    // A new or empty file gets the mark first; an existing file either keeps its mark or is
    // converted below.
    if (!info.exists() || info.size() == 0)
        return rewrite(path, Utf8Mark + added, error);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = describe(path, file.errorString());
        return false;
    }
    const QByteArray head = file.read(Utf8Mark.size());
    file.close();
    // A head shorter than the mark, as in a file of one or two bytes, also fails this test and is
    // converted.
    if (head != Utf8Mark) {
        FileRead::Problem problem;
        const std::optional<QByteArray> old = FileRead::read(path, FileRead::LogLimit, &problem);
        if (!old) {
            if (error)
                *error = problem.message(path);
            return false;
        }
        QByteArray converted = Utf8Mark + CodePage::decodeFile(*old).toUtf8();
        // Makes the added lines start on a line of their own when the old text ended without a
        // line break.
        if (!converted.endsWith('\n') && !converted.endsWith('\r'))
            converted += "\r\n";
        return rewrite(path, converted + added, error);
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = describe(path, file.errorString());
        return false;
    }
    const qint64 sizeBefore = file.size();
    if (file.write(added) != added.size() || !file.flush()) {
        const QString reason = file.errorString();
        // Cuts off a partial write, so the file keeps only what it held before.
        file.resize(sizeBefore);
        if (error)
            *error = describe(path, reason);
        return false;
    }
    return true;
}

} // namespace DayLog
