/*
 * Checks and encodes the extended custom barcodes once, before any scale is visited, then gives
 * each scale its function set followed by those barcodes. BeforeRun loads BarcodeSet.db and checks
 * every record, stopping the run on any problem; only then does it encode the two blocks into
 * FBarcodeBlocks. ScaleSteps reads those blocks for every scale. It builds FUNCTION.USR under an
 * exclusive lock on that name, sends it as the function-set image, then writes both barcode
 * blocks. AfterRun adds the closing lines and writes the day log.
 */
#include "FunctionSetDownloadWorkflow.h"

#include "BarcodeElementTable.h"
#include "BarcodeSetFile.h"
#include "ExtendedBarcodes.h"
#include "FunctionFiles.h"

#include "app/LangFormat.h"
#include "config/CodePage.h"
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "images/ImageSet.h"
#include "link/TPBusComm.h"
#include "status/StatusText.h"
#include "transfer/ImageSender.h"
#include "transfer/ImageTable.h"
#include "workflow/WorkflowContext.h"

#include <QDir>

namespace {

// Width of the two closing lines of asterisks.
constexpr int ClosingRuleLength = 58;

QString problemText(const ExtendedBarcodes::Problem& problem)
{
    // The problem's values fill the indexed language text, and newlines become spaces so that the
    // whole problem fits on one status line.
    return FormatIndexed(GetLangText(problem.key), problem.values).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool writeBlock(TPBusComm& link, quint8 command, quint16 address, const QByteArray& data)
{
    // WriteBlock is given only a command and an address, so the data it sends must already be in
    // the link's block buffer.
    link.setBlockData(data);
    return link.WriteBlock(command, address);
}

} // namespace

bool DownloadExtendedBarcodes(TPBusComm& link, const std::array<QByteArray, 2>& blocks)
{
    // With &&, the second block is never written when the first is not acknowledged.
    return writeBlock(link, FunctionSetDownloadWorkflow::FirstBarcodeBlockCommand, 0, blocks[0])
        && writeBlock(link, FunctionSetDownloadWorkflow::SecondBarcodeBlockCommand, FunctionSetDownloadWorkflow::SecondBarcodeBlockAddress,
                      blocks[1]);
}

FunctionSetDownloadWorkflow::FunctionSetDownloadWorkflow(ScaleListSnapshot list)
    : ScaleWorkflow(std::move(list), loopOptions())
{
}

// The run reads each scale's capabilities, adds time lines and warns when no scale was taken.
ScaleLoopOptions FunctionSetDownloadWorkflow::loopOptions()
{
    ScaleLoopOptions options;
    options.readCapabilities = true;
    options.startTimeLines = true;
    options.warnWhenNothingTaken = true;
    return options;
}

bool FunctionSetDownloadWorkflow::BeforeRun(WorkflowContext& context)
{
    const SystemSettings& settings = *context.settings.system;
    const QString source = BarcodeSetFile::path(context.programDirectory);
    QString error;
    const std::optional<QList<ExtendedBarcodeRecord>> records = BarcodeSetFile::load(source, &error);
    // A table that cannot be read is named with its error, and the run ends before any scale is
    // touched.
    if (!records) {
        context.status.AddLine(QDir::toNativeSeparators(source) + QStringLiteral(": ") + error);
        return false;
    }
    // Without a settings file, "IsShowPT" counts as off.
    const bool showPT = settings.SettingsFile && settings.SettingsFile->readBool("Function", "IsShowPT", false);
    const BarcodeElementTable table = BarcodeElementTable::fromSettings(settings);
    bool sound = true;
    // Every record is checked, not only up to the first failure, so all faulty barcodes are listed
    // in one run.
    for (const ExtendedBarcodeRecord& record : *records) {
        if (const auto problem = ExtendedBarcodes::checkRecord(record, showPT, table)) {
            context.status.AddLine(QDir::toNativeSeparators(source) + QStringLiteral(", ") + QString::number(record.BarcordNo) + QStringLiteral(" \"")
                                   + CodePage::toText(record.barcodeFormat) + QStringLiteral("\": ") + problemText(*problem));
            sound = false;
        }
    }
    if (!sound)
        return false;
    // Encoding happens only once every record has passed, and the same two blocks then go to every
    // scale.
    FBarcodeBlocks = ExtendedBarcodes::encodeBlocks(ExtendedBarcodes::BuildExtendedElements(*records, table), table);
    return true;
}

StepResult FunctionSetDownloadWorkflow::ScaleSteps(SessionContext& context, const ScaleVisit& visit)
{
    context.status.AddLine(GetLangText("sPrepareFunctionSet"));
    // FUNCTION.USR is one file for every scale: sessions write it in turn.
    const PrepareFunctionResult function = context.prepared.exclusive(QStringLiteral("FUNCTION.USR"), [&] {
        return PrepareFunction(*context.settings.system, visit.Target.Address, false, context.now(), context.settings.customBarcode);
    });
    if (!function.written) {
        context.status.AddLine(QDir::toNativeSeparators(function.path) + QStringLiteral(": ") + function.error);
        return StepResult::refused();
    }
    ImageSet images;
    images.insert(ImageTable::Index::FunctionSet, function.packet);
    ImageSender sender(context.link, context.capabilities, context.settings.system->Address, images, &context.status);
    context.status.AddLine(GetLangText("sDownload") + QLatin1Char(' ') + QLatin1String(ImageTable::entry(ImageTable::Index::FunctionSet)->displayName));
    const ImageSender::Result sent = sender.sendImage(ImageTable::Index::FunctionSet);
    if (!sent.Problem.isEmpty())
        context.status.AddLine(sent.Problem);
    // An image that sent no blocks is treated as failed even when the sender reports Ok.
    if (!sent.Ok || sent.Blocks == 0)
        return StepResult::failure("sCommunicateError");
    // The barcodes are written only after the function set reached the scale.
    if (!DownloadExtendedBarcodes(context.link, FBarcodeBlocks))
        return StepResult::failure("sCommunicateError");
    return StepResult::success();
}

void FunctionSetDownloadWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    context.status.AddLine(QStringLiteral("\r\n\r\n>>>>>>>>") + GetLangText("sLastDownloadData") + StatusText::dateTimeText(context.now()));
    const QString rule(ClosingRuleLength, QLatin1Char('*'));
    context.status.AddLine(rule);
    context.status.AddLine(rule);
    context.status.WriteDayLog();
}
