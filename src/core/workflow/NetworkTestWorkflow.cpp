/*
 * Runs the network test through ScaleWorkflow's loop with fixed options, then writes the status
 * text as the report. testOptions picks every row with an address and the fixed scale number 1234,
 * and turns off the day's log. ScaleSteps reads one page per scale. AfterRun appends the closing
 * lines, encodes the whole text and saves it through QSaveFile, then hands the file to the user or
 * reports why it could not be written.
 */
#include "NetworkTestWorkflow.h"

#include "WorkflowContext.h"

#include "config/LanguageTable.h"
#include "link/ScaleNumber.h"
#include "status/StatusText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

ScaleLoopOptions testOptions()
{
    ScaleLoopOptions options;
    options.rows = ScaleLoopOptions::Rows::AllWithAddress;
    options.fixedScaleNo = DefaultScaleNo;
    options.successKey = "sTestOK";
    options.dayLog = false;
    return options;
}

QByteArray utf16WithMark(const QString& text)
{
    // Starts with the bytes FF FE, then writes each UTF-16 unit low byte first. For example, "A"
    // (0x0041) adds 41 00.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

NetworkTestWorkflow::NetworkTestWorkflow(ScaleListSnapshot list, QString workDirectory)
    : ScaleWorkflow(std::move(list), testOptions())
    , FWorkDirectory(std::move(workDirectory))
{
}

QString NetworkTestWorkflow::reportPathFor(const QString& listFile, const QString& workDirectory)
{
    if (listFile.isEmpty())
        return QDir(workDirectory).filePath(QStringLiteral("noname.tst"));
    const QFileInfo info(listFile);
    // "shop.L32" gives "shop" and "a.b.L32" gives "a.b". A name with no suffix, such as "shop", is
    // kept whole.
    const QString stem = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(stem + QStringLiteral(".Tst"));
}

QString NetworkTestWorkflow::reportPath() const
{
    return reportPathFor(list().FileName, FWorkDirectory);
}

StepResult NetworkTestWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit&)
{
    // The data block is cleared so the read result is only what this scale sent.
    session.link.clearDataBlock();
    if (!session.link.ReadBlock(TestCommand, TestAddress))
        return StepResult::failure("sCommunicateError");
    return StepResult::success();
}

void NetworkTestWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    context.status.AddLine(QStringLiteral("\r\n\r\n") + GetLangText("sLastTest") + StatusText::dateTimeText(context.now()));
    QString text;
    for (const QString& line : context.status.Lines())
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes = utf16WithMark(text);
    const QString path = reportPath();
    QSaveFile file(path);
    // QSaveFile replaces the earlier report only on commit, so a failed open, short write or
    // failed commit leaves the old report untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString message = GetLangText(ReportErrorKey) + QLatin1Char(' ') + QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        context.status.AddLine(message);
        context.interaction.ShowMessage(Interaction::Kind::Error, QStringLiteral("TESSRA"), message);
        return;
    }
    // Handed over only after a successful commit, so the user never opens a half-written report.
    context.interaction.OpenFile(path);
}
