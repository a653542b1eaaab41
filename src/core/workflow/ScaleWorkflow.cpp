#include "ScaleWorkflow.h"

#include "WorkflowContext.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "config/TextRules.h"
#include "link/LinkError.h"
#include "link/ScaleCapabilities.h"
#include "status/StatusText.h"

namespace {

using RowState = StatusSink::RowState;

constexpr char OpenPortErrorKey[] = "sOpenPortError";
constexpr char StoppedKey[] = "sStoppedByUser";
constexpr char NothingSelectedCaption[] = "TESSRA";

QString text(const char* key)
{
    return GetLangText(key);
}

QString dots(const char* key)
{
    return GetLangText(key) + QStringLiteral("...");
}

// The line under "Connect...failed" that says why; none when the user stopped the run.
QString connectFailureReason(const TPBusComm::TFailure& failure)
{
    switch (failure.kind) {
    case TPBusComm::TFailure::NoAnswer:
        return LangFormat("sConnectNoAnswer", { QString::number(failure.tries), QString::number(failure.intervalMs) });
    case TPBusComm::TFailure::Refused:
        return text("sConnectRefused");
    case TPBusComm::TFailure::PortError:
        return LangFormat("sConnectPortError", { failure.detail });
    case TPBusComm::TFailure::None:
    case TPBusComm::TFailure::Stopped:
        break;
    }
    return {};
}

} // namespace

bool RunSummary::allDone() const
{
    if (Results.isEmpty() || Stopped || Ended)
        return false;
    for (const auto& result : Results) {
        if (result.second != RowState::Done)
            return false;
    }
    return true;
}

ScaleWorkflow::ScaleWorkflow(ScaleListSnapshot list, ScaleLoopOptions options)
    : FList(std::move(list))
    , FOptions(std::move(options))
{
}

bool ScaleWorkflow::takesRow(const ScaleRow& row) const
{
    if (!row.hasAddress())
        return false;
    if (!FOptions.onlyAddress.isEmpty() && row.address() != TextRules::trimmed(FOptions.onlyAddress))
        return false;
    return FOptions.rows == ScaleLoopOptions::Rows::AllWithAddress || row.selected();
}

bool ScaleWorkflow::BeforeRun(WorkflowContext&)
{
    return true;
}

void ScaleWorkflow::PrepareLink(WorkflowContext&) {}

void ScaleWorkflow::ScaleFinished(WorkflowContext&, const ScaleVisit&, StatusSink::RowState) {}

void ScaleWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    context.status.AddRunFooter(FOptions.footerKey.isEmpty() ? QString() : GetLangText(FOptions.footerKey));
    if (FOptions.dayLog)
        context.status.WriteDayLog();
}

int ScaleWorkflow::LfzkTableSize(WorkflowContext&) const
{
    return 0;
}

bool ScaleWorkflow::run(WorkflowContext& context)
{
    FSummary = {};
    StatusSink& status = context.status;
    TPBusComm& link = context.link;
    status.BeginRun();
    if (!BeforeRun(context)) {
        if (context.stopRequested()) {
            FSummary.Stopped = true;
            status.AddLine(text(StoppedKey));
        }
        return false;
    }

    bool anySerial = false;
    for (const ScaleRow& row : FList.Rows) {
        if (!takesRow(row))
            continue;
        const std::optional<ScaleTarget> target = ScaleTarget::of(row.address());
        anySerial = anySerial || (target && !target->IsIP);
    }
    const TPBusComm::TMode runMode = anySerial ? TPBusComm::tmCOM : TPBusComm::tmTCPIP;
    const QByteArray defaultHost = context.linkSettings.defaultHost();
    try {
        context.linkSettings.applyTo(link);
        PrepareLink(context);
        link.setMode(runMode);
        link.OpenLink(true, defaultHost, TPBusComm::DefaultUdpPort);
        FSummary.LinkOpened = true;
    } catch (const LinkError& error) {
        status.AddLine(text(OpenPortErrorKey) + QLatin1Char(' ') + link.commName() + QStringLiteral(": ") + error.message());
    }

    if (FSummary.LinkOpened) {
        context.stop.attach(&link);
        for (int row = 1; row <= ScaleListLayout::RowCount; ++row) {
            if (context.stopRequested()) {
                FSummary.Stopped = true;
                break;
            }
            const ScaleRow& texts = FList.row(row);
            if (!takesRow(texts)) {
                status.SetRowState(row, RowState::Skipped);
                if (FOptions.warnWhenNothingTaken && row == ScaleListLayout::RowCount && FSummary.Results.isEmpty()) {
                    const QString warning = text("sCheckSelectionIpSn");
                    status.AddLine(warning);
                    context.interaction.ShowMessage(Interaction::Kind::Warning, QString::fromLatin1(NothingSelectedCaption), warning);
                }
                continue;
            }
            status.AddLine(QString(FOptions.separatorLength, QLatin1Char('-')));
            status.AddLine(text("sDeptment") + CodePage::toText(texts.department()));
            status.AddLine(text("sLabelScale") + CodePage::toText(texts.labelScale()));
            const std::optional<ScaleTarget> target = ScaleTarget::of(texts.address());
            if (!target) {
                status.SetRowState(row, RowState::Skipped);
                status.AddLine(text("sInvalidSerialNo"));
                FSummary.Results.append({ row, RowState::Skipped });
                status.EndScale(row, RowState::Skipped, FOptions.dayLog);
                continue;
            }
            const ScaleVisit visit { row, texts, *target, FOptions.fixedScaleNo.value_or(target->ScaleNo) };
            link.setHost(target->Address);
            link.setMode(target->IsIP ? TPBusComm::tmTCPIP : TPBusComm::tmCOM);
            status.AddLine(text("sSerialNo") + CodePage::toText(target->Address));
            if (FOptions.startTimeLines) {
                status.AddLine(QString());
                status.AddLine(QString());
                status.AddLine(text("sStartAt") + StatusText::dateTimeText(context.now()));
            } else {
                status.AddLine(QString());
            }
            status.SetRowState(row, RowState::Doing);
            status.AddLine(dots("sConnect"));

            const RowState state = visitScale(context, visit);
            FSummary.Results.append({ row, state });
            ScaleFinished(context, visit, state);
            status.EndScale(row, state, FOptions.dayLog);
            if (FSummary.Ended)
                break;
            if (state != RowState::Done && context.stopRequested()) {
                FSummary.Stopped = true;
                break;
            }
        }
        try {
            link.setMode(runMode);
            link.OpenLink(false, defaultHost, TPBusComm::DefaultUdpPort);
        } catch (const LinkError&) {
            // Closing a port that is gone leaves nothing to undo.
        }
        if (FSummary.Stopped)
            status.AddLine(text(StoppedKey));
    }

    AfterRun(context, FSummary);
    return FSummary.allDone();
}

StatusSink::RowState ScaleWorkflow::visitScale(WorkflowContext& context, const ScaleVisit& visit)
{
    StatusSink& status = context.status;
    TPBusComm& link = context.link;
    const auto fail = [&](const QString& line) {
        status.SetRowState(visit.Row, RowState::Error);
        if (!line.isEmpty())
            status.AddLine(line);
        return RowState::Error;
    };
    try {
        bool connected = false;
        TPBusComm::TFailure connectFailure;
        try {
            connected = link.Connect(visit.ScaleNo);
            if (!connected)
                connectFailure = link.lastFailure();
        } catch (const LinkError& error) {
            connectFailure = { TPBusComm::TFailure::PortError, 0, 0, error.message() };
        }
        if (!connected) {
            const RowState state = fail(dots("sConnect") + text("sError"));
            const QString reason = connectFailureReason(connectFailure);
            if (!reason.isEmpty())
                status.AddLine(reason);
            return state;
        }
        if (FOptions.readCapabilities) {
            if (!ReadCapabilities(link, context.capabilities, status, LfzkTableSize(context)))
                return fail(text("sCommunicateError"));
            systemSettings().ScaleModel.set(context.capabilities.scaleKind);
        }
        const StepResult result = ScaleSteps(context, visit);
        if (!result.Ok) {
            FSummary.Ended = result.EndsRun;
            if (result.LetGo)
                link.Disconnect(visit.ScaleNo);
            return fail(result.MessageKey.isEmpty() ? QString() : GetLangText(result.MessageKey));
        }
        status.AddLine(dots("sDisconnect"));
        if (!link.Disconnect(visit.ScaleNo))
            return fail(dots("sDisconnect") + text("sError"));
        status.SetRowState(visit.Row, RowState::Done);
        status.AddLine(GetLangText(FOptions.successKey));
        return RowState::Done;
    } catch (const LinkError& error) {
        return fail(error.message());
    } catch (const std::exception& error) {
        const RowState state = fail(QString::fromUtf8(error.what()));
        try {
            link.Disconnect(visit.ScaleNo);
        } catch (const LinkError&) {
            // The scale is marked already; a link that broke as well changes nothing.
        }
        return state;
    }
}
