/*
 * Sends the trace-code messages to the visited scales. For each row, the session builds MES.USR
 * from the row's PLU file while holding the shared image path exclusively. It then clears the
 * scale's standard message range with a stretched retry interval and sends the message image.
 * ScaleFinished marks the scale's record in the shared table as downloaded, and tableChanged tells
 * the caller that the table needs saving; AfterRun does nothing.
 */
#include "TraceCodeDownloadWorkflow.h"

#include "TraceCodeMerge.h"

#include "config/DataFileError.h"
#include "images/MessageImage.h"
#include "images/PluImageBuilder.h"
#include "transfer/DownloadWorkflow.h"
#include "transfer/ImageSender.h"
#include "transfer/ImageTable.h"
#include "transfer/ScaleImageTarget.h"
#include "workflow/WorkflowContext.h"

namespace {

// Only selected rows are visited, and capabilities are read so that session.capabilities can
// choose the image target; no day's log is written.
ScaleLoopOptions traceCodeOptions()
{
    ScaleLoopOptions options;
    options.rows = ScaleLoopOptions::Rows::Selected;
    options.readCapabilities = true;
    options.dayLog = false;
    return options;
}

} // namespace

TraceCodeDownloadWorkflow::TraceCodeDownloadWorkflow(ScaleListSnapshot list, ImageSettings settings, TraceCodeTable& table)
    : ScaleWorkflow(std::move(list), traceCodeOptions())
    , FSettings(std::move(settings))
    , FTable(table)
{
}

void TraceCodeDownloadWorkflow::PrepareLink(TPBusComm& link)
{
    link.setRetryInterval(RetryInterval);
    link.setRetryCount(RetryCount);
}

StepResult TraceCodeDownloadWorkflow::ScaleSteps(SessionContext& session, const ScaleVisit& visit)
{
    const ImageTarget target = imageTargetOf(session.capabilities);
    const QString plu = TraceCodeMerge::pluFileOf(list(), visit.Row, session.workDirectory);
    QByteArray messages;
    try {
        // MES.USR is one file for every scale: sessions build it in turn, each for its own scale.
        messages = session.prepared.exclusive(FSettings.imagePath(QStringLiteral("MES.USR")), [&] {
            PluImageBuilder builder(FSettings, target);
            return builder.buildMessages(plu) ? builder.images().value(QStringLiteral("MES.USR")) : QByteArray();
        });
    } catch (const DataFileError& error) {
        session.status.AddLine(error.message());
        return StepResult::refused();
    }
    // An empty result, from a failed build or from a builder with no MES.USR image, refuses the
    // scale before anything is sent on the link.
    if (messages.isEmpty())
        return StepResult::refused();

    TPBusComm& link = session.link;
    ImageSet images;
    images.insert(ImageTable::Index::Message, messages);
    ImageSender sender(link, session.capabilities, FSettings.address, images, &session.status);
    // The first message number of the image; the cleared range spans StandardMessages numbers from
    // it. For example, a base of 1 with StandardMessages of 8 would clear 1..8.
    const int base = MessageImage(FSettings, target, {}).effectiveMessageBase();
    // The scale takes its time to clear a range; a failed clear still lets the messages go.
    const int interval = link.retryInterval();
    link.setRetryInterval(interval * DownloadWorkflow::ClearIntervalFactor);
    sender.clearRange(base, base + MessageImage::StandardMessages - 1);
    // Restored before the send, so only the clear waits the longer interval.
    link.setRetryInterval(interval);
    const ImageSender::Result sent = sender.sendImage(ImageTable::Index::Message);
    if (!sent.Problem.isEmpty())
        session.status.AddLine(sent.Problem);
    // A send that did not succeed marks the row as a failure with that text key; any problem text
    // has already been shown.
    return sent.Ok ? StepResult::success() : StepResult::failure("sCommunicateError");
}

void TraceCodeDownloadWorkflow::ScaleFinished(WorkflowContext& context, const ScaleVisit& visit, StatusSink::RowState state)
{
    // Only a Done row updates its record. A failed or refused scale keeps IsNewMsg set and
    // IsDownloadSucc clear, so rowsToSend picks it again on the next tick.
    if (state != StatusSink::RowState::Done)
        return;
    // Keyed by the row's own address, so scales that share a PLU file and its messages still each
    // get their own download state.
    TraceCodeRecord& record = FTable.ensure(visit.Texts.address());
    record.IsNewMsg = false;
    record.IsDownloadSucc = true;
    record.DownloadDate = context.now();
    FTableChanged = true;
}

void TraceCodeDownloadWorkflow::AfterRun(WorkflowContext&, const RunSummary&) {}
