/*
 * Broadcasts one set of images over the serial line to all selected scales at once, then asks each
 * listed scale what it received and repeats for the scales not yet complete. runPasses builds the
 * list of scale numbers, asks to go on, and builds the images once, recording in FMask which image
 * indexes are to be sent. Each pass opens the link in broadcast mode, connects, clears the PLU
 * areas when PLU is sent, sends the marked images in index order, flushes, queries results and
 * always closes; writeLog then adds the pass to the log. FMask, FPasses and FImages are shared by
 * these steps and reset at the start of each run.
 */
#include "BroadcastWorkflow.h"

#include "BroadcastLog.h"
#include "DownloadFonts.h"
#include "ImageSender.h"
#include "ImageTable.h"
#include "LabelPreparation.h"
#include "PluPreparation.h"
#include "ScaleImageTarget.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "function/FunctionFiles.h"
#include "images/FontFileBuilder.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageFileWriter.h"
#include "images/LabelImage.h"
#include "images/LfzkLibrary.h"
#include "images/LfzkList.h"
#include "images/MessageImage.h"
#include "images/SmallImages.h"
#include "link/LinkError.h"
#include "link/ScaleCommands.h"
#include "link/ScaleNumber.h"
#include "status/TextStatusSink.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr char Caption[] = "TESSRA";
// The single-byte fonts are built from number 0 through this one.
constexpr int LastSingleByteFont = 6;

// One bit per image index in FMask; the index must stay below 32 for the shift to be defined.
quint32 bit(int index)
{
    return quint32(1) << index;
}

// All bits from 0 to LastIndex, e.g. a LastIndex of 3 gives bit(4) - 1 = 0b1111; it drops any
// PLU-preparation bits beyond the broadcast images.
quint32 broadcastBits()
{
    return bit(BroadcastWorkflow::LastIndex + 1) - 1;
}

QString imageFileName(int index)
{
    return QLatin1String(ImageTable::entry(index)->fileName);
}

// An absolute name is kept; a relative one is taken in the work directory.
QString inWorkDirectory(const QString& file, const QString& workDirectory)
{
    return QDir::isAbsolutePath(file) ? file : QDir(workDirectory).filePath(file);
}

// A slot with scale number 0 is unused.
bool anyListed(const BroadcastWorkflow::BroadcastList& list)
{
    for (const TPBusComm::TBroadcastEntry& entry : list) {
        if (entry.ScaleNo != 0)
            return true;
    }
    return false;
}

} // namespace

BroadcastWorkflow::BroadcastWorkflow(ScaleListSnapshot list, BroadcastChoice choice, ImageSettings settings)
    : FList(std::move(list))
    , FChoice(std::move(choice))
    , FSettings(std::move(settings))
{
}

// Fills slots in row order from selected rows that have an address and stops once the array is
// full, so further rows are left out; untouched slots keep scale number 0.
BroadcastWorkflow::BroadcastList BroadcastWorkflow::listOf(const ScaleListSnapshot& list)
{
    BroadcastList entries {};
    size_t taken = 0;
    for (int row = 1; row <= ScaleListLayout::RowCount && taken < entries.size(); ++row) {
        const ScaleRow& texts = list.row(row);
        if (texts.selected() && texts.hasAddress())
            entries[taken++].ScaleNo = AddressToScaleNo(texts.address(), false);
    }
    return entries;
}

ImageTarget BroadcastWorkflow::target() const
{
    return imageTargetOf(scale());
}

// The broadcast has no scale reply, so the capabilities are fixed: the PLU class from the chosen
// scale type, Messages197 and kind "LB".
ScaleCapabilities BroadcastWorkflow::scale() const
{
    ScaleCapabilities caps;
    caps.pluClass = FChoice.scaleType == BroadcastChoice::ScaleType::Plu1024 ? ScaleCapabilities::Plu1024 : ScaleCapabilities::Plu5120;
    caps.messageClass = ScaleCapabilities::Messages197;
    caps.scaleKind = "LB";
    return caps;
}

void BroadcastWorkflow::showError(WorkflowContext& context, const QString& text)
{
    context.progress.ShowStatus(true, text);
}

bool BroadcastWorkflow::run(WorkflowContext& context)
{
    // Background image-file failures are collected after the passes and shown whatever the passes
    // returned.
    const bool ok = runPasses(context);
    // The image files are written while the first pass is sent.
    for (const ImageBuildError& failure : ImageFileWriter::wait())
        showError(context, failure.message());
    // The progress window has closed on Cancel; the command line prints it.
    if (context.stopRequested())
        context.progress.ShowStatus(false, GetLangText("sStoppedByUser"));
    return ok;
}

bool BroadcastWorkflow::runPasses(WorkflowContext& context)
{
    // Reset so a second run of the same object starts with no marked images and counts passes from
    // 0.
    FMask = 0;
    FPasses = 0;
    // Taken once, so every pass's log block shows the same run start.
    const QDateTime runStart = context.now();
    BroadcastList list = listOf(FList);
    if (!anyListed(list)) {
        context.interaction.ShowMessage(Interaction::Kind::Warning, QLatin1String(Caption), GetLangText("sCheckSelectionIpSn"));
        return false;
    }
    // Nothing is built or sent unless the operator answers yes.
    if (!context.interaction.AskYesNo(Interaction::Kind::Warning, QLatin1String(Caption), GetLangText("sStopResponding")))
        return false;
    if (!prepareImages(context))
        return false;

    const QString logPath = QDir(context.workDirectory).filePath(QLatin1String(BroadcastLog::FileName));
    for (;;) {
        int sent = 0;
        // A pass that ended without results stops the run, and no log block is written for it.
        if (broadcastPass(context, list, sent) == PassEnd::Ended)
            return false;
        if (!writeLog(context, list, sent, runStart))
            return false;
        // Completed entries are cleared to scale number 0, so the next pass goes only to the rest
        // and anyListed turns false once all are done.
        for (TPBusComm::TBroadcastEntry& entry : list) {
            if (entry.Status == TPBusComm::Complete)
                entry = {};
        }
        ++FPasses;
        if (context.stopRequested())
            return false;
        const bool remaining = anyListed(list);
        // A FMaxPasses of 0 or less means no limit.
        const bool lastPass = FMaxPasses > 0 && FPasses >= FMaxPasses;
        // Passes go on without a question until a multiple of PassesPerQuestion; with 3, passes 1
        // and 2 continue and after pass 3 the log opens and the operator is asked.
        if (remaining && !lastPass && FPasses % PassesPerQuestion != 0)
            continue;
        context.interaction.OpenFile(logPath);
        // True only when every scale completed; reaching the pass limit with scales left returns
        // false.
        if (!remaining || lastPass)
            return !remaining;
        if (!context.interaction.AskYesNo(Interaction::Kind::Information, GetLangText("sBroadcastdata"), GetLangText("sBroadcastAgain")))
            return false;
    }
}

// The set is built apart and kept only on success, so a failed build leaves FImages as it was.
bool BroadcastWorkflow::prepareImages(WorkflowContext& context)
{
    auto images = std::make_shared<ImageSet>();
    if (!buildImages(context, *images))
        return false;
    FImages = std::move(images);
    return true;
}

bool BroadcastWorkflow::buildImages(WorkflowContext& context, ImageSet& images)
{
    ImageTarget target = this->target();
    try {
        // Loaded first because its effective length sets the target's character limit, which the
        // PLU and units builders receive.
        const QList<quint16> lfzk = LfzkList::load(FSettings);
        target.lfzkCharacterLimit = static_cast<int>(LfzkList::effectiveLength(lfzk.size(), target.pluClass));

        if (FChoice.plu && !FChoice.pluFile.isEmpty()) {
            const QString source = inWorkDirectory(FChoice.pluFile, context.workDirectory);
            // A PLU file that does not exist is passed over without a message, and its bits stay
            // clear.
            if (QFileInfo(source).isFile()) {
                TextStatusSink problems;
                const PluPreparation built = PluPreparation::build(source, FSettings, target, problems);
                if (!built.Ok) {
                    showError(context, problems.Lines().join(QLatin1Char('\n')));
                    return false;
                }
                images = images.with(*built.Images);
                FMask |= built.Mask & broadcastBits();
            }
        }
        // Indexed by slot minus FirstSlot: the first slot is Label-D0, the second Label-D1.
        const std::pair<bool, const QString*> labels[] = { { FChoice.labelD0, &FChoice.labelD0File },
                                                           { FChoice.labelD1, &FChoice.labelD1File } };
        for (int slot = LabelImage::FirstSlot; slot <= LabelImage::LastSlot; ++slot) {
            const auto& [chosen, file] = labels[slot - LabelImage::FirstSlot];
            if (!chosen || file->isEmpty())
                continue;
            const int index = slot == LabelImage::FirstSlot ? ImageTable::Index::LabelD0 : ImageTable::Index::LabelD1;
            images.insert(index, *LabelPreparation::build(inWorkDirectory(*file, context.workDirectory), slot, FSettings, target));
            FMask |= bit(index);
        }
        if (FChoice.singleFont) {
            FontFileBuilder fonts(FSettings, target);
            // With FixedFontLib set no fonts are built; the four font indexes are still collected
            // and marked. A false build, stopped or failed, ends the whole build.
            if (!context.settings.system->FixedFontLib && !fonts.build(0, LastSingleByteFont, context.progress, context.stop))
                return false;
            DownloadFonts::collect(images, fonts, FSettings.programFolder,
                                   { ImageTable::Index::Font8x16, ImageTable::Index::Font8x24, ImageTable::Index::Font16x32,
                                     ImageTable::Index::Font12x24 });
            for (int index = ImageTable::Index::Font8x16; index <= ImageTable::Index::Font12x24; ++index)
                FMask |= bit(index);
        }
        if (FChoice.doubleFont) {
            if (!prepareLfzk(context, target, images))
                return false;
            FMask |= bit(ImageTable::Index::Lfzk);
        }
        if (FChoice.functionSet) {
            // On a write failure the function file's path and the reason are shown and nothing
            // more is built.
            const PrepareFunctionResult function =
                PrepareFunction(*context.settings.system, QByteArray(), false, context.now(), context.settings.customBarcode);
            if (!function.written) {
                showError(context, QDir::toNativeSeparators(function.path) + QStringLiteral(": ") + function.error);
                return false;
            }
            images.insert(ImageTable::Index::FunctionSet, function.packet);
            FMask |= bit(ImageTable::Index::FunctionSet);
        }
        if (FChoice.clearAccount) {
            const QByteArray clear = SmallImages::clearAccounts();
            // The clear-account and units images are saved to the image folder only when changed,
            // and go into the set either way.
            ImageFile::saveIfChanged(FSettings.imagePath(imageFileName(ImageTable::Index::ClearAccount)), clear);
            images.insert(ImageTable::Index::ClearAccount, clear);
            FMask |= bit(ImageTable::Index::ClearAccount);
        }
        if (FChoice.units) {
            const QByteArray units = SmallImages::units(FSettings, target, lfzk);
            ImageFile::saveIfChanged(FSettings.imagePath(imageFileName(ImageTable::Index::Units)), units);
            images.insert(ImageTable::Index::Units, units);
            FMask |= bit(ImageTable::Index::Units);
        }
    } catch (const ImageBuildError& error) {
        showError(context, error.message());
        return false;
    }
    return true;
}

// An existing library is reused when fixedLfzk is set or the operator declines to regenerate it.
// Otherwise it is rendered anew with progress and stop; no result means stopped or failed and
// returns false, and a rendered library is saved before it goes into the set.
bool BroadcastWorkflow::prepareLfzk(WorkflowContext& context, const ImageTarget& target, ImageSet& images)
{
    const bool exists = QFileInfo::exists(ImageTable::filePath(FSettings.programFolder, ImageTable::Index::Lfzk));
    if (exists
        && (FSettings.fixedLfzk
            || !context.interaction.AskYesNo(Interaction::Kind::Information, QLatin1String(Caption), GetLangText("sRegenerateLFZK")))) {
        ImageTable::readFile(images, FSettings.programFolder, ImageTable::Index::Lfzk);
        return true;
    }
    const QList<quint16> list = LfzkList::load(FSettings);
    std::optional<QByteArray> library =
        LfzkLibrary::render(FSettings, list, LfzkList::effectiveLength(list.size(), target.pluClass), context.progress, context.stop);
    if (!library)
        return false;
    ImageFile::save(FSettings.imagePath(imageFileName(ImageTable::Index::Lfzk)), *library);
    images.insert(ImageTable::Index::Lfzk, std::move(*library));
    return true;
}

BroadcastWorkflow::PassEnd BroadcastWorkflow::broadcastPass(WorkflowContext& context, BroadcastList& list, int& sent)
{
    TPBusComm& link = context.link;
    // The link is set up before opening: broadcast mode, scale type, COM mode at 9600 baud, and
    // the current list, which the link fills with results.
    context.linkSettings.applyTo(link);
    link.setBroadCast(true);
    link.setBroadCastScaleType(FChoice.scaleType == BroadcastChoice::ScaleType::Plu1024 ? TPBusComm::tbs1024 : TPBusComm::tbs5120);
    link.setMode(TPBusComm::tmCOM);
    link.SetBaudRate(TPBusComm::tbr9600);
    link.broadcastList() = list;
    try {
        link.OpenLink(true, QByteArray(), TPBusComm::DefaultUdpPort);
    } catch (const LinkError& error) {
        showError(context, GetLangText("sOpenPortError") + QLatin1Char(' ') + link.commName() + QStringLiteral(": ") + error.message());
        // A failed open turns broadcast mode off again and ends the pass with no results.
        link.setBroadCast(false);
        return PassEnd::Ended;
    }
    // Attaching the link lets a stop request reach the transfer in progress.
    context.stop.attach(&link);

    bool checked = false;
    try {
        context.progress.ShowStatus(false, GetLangText("sConnecting"));
        for (int i = 0; i < ConnectRepeats; ++i)
            link.Connect(0);
        // Short-circuits: PLU areas are cleared only when the PLU image is marked, and any false
        // step leaves the pass unchecked. The counter is read after flush, which restores it, so
        // the flush packet is not counted in sent.
        if (!context.stopRequested() && ((FMask & bit(ImageTable::Index::Plu)) == 0 || clearTables(context)) && sendImages(context)
            && flush(context)) {
            sent = link.broadcastCounter();
            checkResults(context, list);
            checked = true;
        }
    } catch (const LinkError& error) {
        showError(context, error.message());
    }
    // Runs whether the pass succeeded, failed or threw.
    closeBroadcast(context);
    return checked ? PassEnd::Checked : PassEnd::Ended;
}

// The link's interval is saved and restored around the clearing. The callback sets it to
// Clear64KDelay, or ExtendedClearFactor times that for extended areas; e.g. 200 and a factor of 4
// give 800. Extended areas are cleared only for the Plu5120 type.
bool BroadcastWorkflow::clearTables(WorkflowContext& context)
{
    TPBusComm& link = context.link;
    context.progress.ShowStatus(false, GetLangText("sInitialize"));
    ImageSender sender(link, scale(), FSettings.address, ImageSet(), nullptr);
    const int messageBase = MessageImage(FSettings, target(), {}).effectiveMessageBase();
    const int interval = link.broadCastInterval();
    const int clearDelay = context.settings.system->Clear64KDelay;
    const bool ok = sender.clearPluAreas(messageBase, FChoice.scaleType == BroadcastChoice::ScaleType::Plu5120, [&](bool extended) {
        link.setBroadCastInterval(extended ? ExtendedClearFactor * clearDelay : clearDelay);
    });
    link.setBroadCastInterval(interval);
    return ok && !context.stopRequested();
}

bool BroadcastWorkflow::sendImages(WorkflowContext& context)
{
    // Without built images an empty set is sent from.
    ImageSender sender(context.link, scale(), FSettings.address, FImages ? *FImages : ImageSet(), nullptr);
    sender.setBroadcastAddresses(true);
    ProgressSink& progress = context.progress;
    // The first block of each image sets the progress total, every block the position.
    sender.setBlockObserver([&progress](int block, int count) {
        if (block == 1)
            progress.SetTotal(count);
        progress.SetCurrent(block);
    });
    for (int index = 0; index <= LastIndex; ++index) {
        if (!(FMask & bit(index)))
            continue;
        progress.ShowStatus(false, GetLangText("sBroadcasting") + QLatin1String(ImageTable::entry(index)->displayName));
        const ImageSender::Result result = sender.sendImage(index);
        // A problem is shown but stops the sending only when the image failed or a stop was
        // requested.
        if (!result.Problem.isEmpty())
            showError(context, result.Problem);
        if (!result.Ok || context.stopRequested())
            return false;
    }
    return true;
}

bool BroadcastWorkflow::flush(WorkflowContext& context)
{
    TPBusComm& link = context.link;
    context.progress.ShowStatus(false, GetLangText("sFlushdata"));
    // Interval and counter are restored after the flush command, so it uses FlashDataDelay once
    // and adds nothing to the sent count.
    const int interval = link.broadCastInterval();
    const int counted = link.broadcastCounter();
    link.setBroadCastInterval(context.settings.system->FlashDataDelay);
    link.clearDataBlock();
    const bool ok = link.WriteBlock(ScaleCommand::ControlCommand, ScaleCommand::Flush);
    link.setBroadcastCounter(counted);
    link.setBroadCastInterval(interval);
    return ok && !context.stopRequested();
}

void BroadcastWorkflow::checkResults(WorkflowContext& context, BroadcastList& list)
{
    TPBusComm& link = context.link;
    context.progress.ShowStatus(false, GetLangText("sCheckBroadcast"));
    context.progress.SetTotal(TPBusComm::BroadcastListSize);
    for (int i = 0; i < TPBusComm::BroadcastListSize; ++i) {
        context.progress.SetCurrent(i + 1);
        // A failed query breaks off only when a stop was requested; otherwise the next slot is
        // still asked.
        if (!link.QueryBroadcastResult(i) && context.stopRequested())
            break;
    }
    // The link's copy now holds each entry's status and count, which the log and the next pass
    // use.
    list = link.broadcastList();
}

void BroadcastWorkflow::closeBroadcast(WorkflowContext& context)
{
    TPBusComm& link = context.link;
    // A stop aborts the transfer in progress, but the scales must still hear the disconnects:
    // until then they listen for broadcast packets and answer nothing else.
    link.clearStopRequest();
    try {
        // A failed disconnect is shown and the link is still taken out of broadcast mode.
        for (int i = 0; i < DisconnectRepeats; ++i)
            link.Disconnect(0);
    } catch (const LinkError& error) {
        showError(context, error.message());
    }
    link.OpenLink(false, QByteArray(), TPBusComm::DefaultUdpPort);
    link.setBroadCast(false);
}

// Lists the file names of the marked images in index order. The pass is written before FPasses is
// increased, so the first block is numbered 0 and replaces the log, and later blocks are appended.
bool BroadcastWorkflow::writeLog(WorkflowContext& context, const BroadcastList& list, int sent, const QDateTime& runStart)
{
    QStringList images;
    for (int index = 0; index <= LastIndex; ++index) {
        if (FMask & bit(index))
            images.append(imageFileName(index));
    }
    const QStringList lines = BroadcastLog::passLines(FPasses, runStart, context.now(), images, list, sent);
    QString error;
    if (BroadcastLog::write(QDir(context.workDirectory).filePath(QLatin1String(BroadcastLog::FileName)), lines, FPasses == 0, &error))
        return true;
    showError(context, error);
    return false;
}
