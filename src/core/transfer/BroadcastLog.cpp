/*
 * Builds and writes the text of the broadcast log. passLines assembles the block of one pass and
 * calls resultLine for each listed scale; write turns the lines into legacy code-page bytes with
 * CR LF and either replaces the file whole or appends to it.
 */
#include "BroadcastLog.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "status/StatusText.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Example: scale number 123 gives 12 spaces then "123"; 1234567890 is cut to "12345678" before
// padding.
constexpr int NumberWidth = 15;
constexpr int NumberPrecision = 8;

// Example: 40 received and 42 sent give "40/42".
QString countText(qint32 received, int sent)
{
    return QStringLiteral("%1/%2").arg(received).arg(sent);
}

} // namespace

namespace BroadcastLog {

QString resultLine(const TPBusComm::TBroadcastEntry& entry, int sent)
{
    const QString number = QString::number(entry.ScaleNo).left(NumberPrecision);
    const QString head = QStringLiteral("S/N:") + number.rightJustified(NumberWidth, QLatin1Char(' ')) + QLatin1Char('\t');
    // Complete, NoAnswer and PacketsMissing have their own texts; any other status is shown as not
    // checked.
    switch (entry.Status) {
    case TPBusComm::Complete:
        return head + QStringLiteral("OK!\t") + countText(entry.Count, sent);
    case TPBusComm::NoAnswer:
        return head + GetLangText("sCommunicateError");
    case TPBusComm::PacketsMissing:
        return head + GetLangText("sDataError") + QLatin1Char('\t') + countText(entry.Count, sent);
    default:
        return head + GetLangText("sNotcheck");
    }
}

QStringList passLines(int pass, const QDateTime& runStart, const QDateTime& passEnd, const QStringList& imageFiles,
                      const std::array<TPBusComm::TBroadcastEntry, TPBusComm::BroadcastListSize>& list, int sent)
{
    // The leading empty line separates this block from the previous pass when appended.
    QStringList lines { QString(),
                        GetLangText("sBroadcastcounter") + QString::number(pass),
                        GetLangText("sBroadcaststarttime"),
                        StatusText::dateTimeText(runStart),
                        GetLangText("sBroadcastendtime"),
                        StatusText::dateTimeText(passEnd),
                        QStringLiteral(">>") + GetLangText("sBroadcastdata") };
    lines += imageFiles;
    lines.append(GetLangText("sBroadcastresult"));
    for (const TPBusComm::TBroadcastEntry& entry : list) {
        // A scale number of 0 marks an unused slot, which is left out.
        if (entry.ScaleNo != 0)
            lines.append(resultLine(entry, sent));
    }
    return lines;
}

// The caller must pass a non-null error, which is set only on failure. A write that returns fewer
// bytes than given counts as a failure.
bool write(const QString& path, const QStringList& lines, bool fresh, QString* error)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += CodePage::fromText(line) + "\r\n";
    if (fresh) {
        // QSaveFile writes to a temporary file and replaces the log only on commit, so a failed
        // fresh write leaves the old log untouched.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return true;
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
    return false;
}

} // namespace BroadcastLog
