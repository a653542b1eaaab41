/*
 * Reads and writes the next weight-calibration date, kept as "yyyy-MM-dd" text in a file below the
 * program folder. due looks only at the trimmed first line and compares it as bytes with today's
 * date in the same form; save replaces the file through QSaveFile.
 */
#include "CalibrationReminder.h"

#include "config/FileRead.h"
#include "config/TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace CalibrationReminder {

QString path(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("DB/CalibtrationRemind.dat"));
}

bool due(const QString& programFolder, const QDate& today)
{
    // A missing or unreadable file leaves first empty, which counts as due.
    const std::optional<QByteArray> text = FileRead::readText(path(programFolder), FileRead::SettingsLimit);
    QByteArray first;
    if (text) {
        qsizetype end = 0;
        // The first line ends at the first CR or LF.
        while (end < text->size() && text->at(end) != '\r' && text->at(end) != '\n')
            ++end;
        first = TextRules::trimmed(QByteArrayView(*text).first(end));
    }
    // Dates of equal-width "yyyy-MM-dd" text order like the dates themselves; other text is still
    // compared byte by byte.
    return first.isEmpty() || first <= today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

QDate proposedDate(const QDate& today)
{
    // QDate::addMonths keeps the day where it exists, else takes the month's last day: a 31st of
    // August gives the last day of February.
    return today.addMonths(6);
}

bool save(const QString& programFolder, const QDate& next, QString* error)
{
    const QString file = path(programFolder);
    // The folder is made first; QSaveFile cannot create it.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        *error = QStringLiteral("%1: cannot make the folder").arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        return false;
    }
    QSaveFile out(file);
    const QByteArray line = next.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "\r\n";
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // write leaves the old date.
    if (!out.open(QIODevice::WriteOnly) || out.write(line) != line.size() || !out.commit()) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    return true;
}

} // namespace CalibrationReminder
