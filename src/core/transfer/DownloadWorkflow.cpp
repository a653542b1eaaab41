/*
 * Runs "Download data". BeforeRun builds, once, the images every scale shares (fonts, account
 * clear, input method) and records their bits in FGlobalMask. For each selected scale, ScaleSteps
 * then reads the firmware number, runs the factory transfer when chosen, and builds the scale's
 * own images (logo, labels, PLU with hotkeys, function set, units). It clears the PLU areas when
 * PLU goes out and sends every image whose bit is set, in table order. A failed preparation
 * refuses the scale, a failed send fails it, and AfterRun reports image-file errors and writes the
 * day log.
 */
#include "DownloadWorkflow.h"

#include "DownloadFonts.h"
#include "ImageSender.h"
#include "ImageTable.h"
#include "LabelPreparation.h"
#include "PluPreparation.h"
#include "ScaleImageTarget.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "config/TConfig.h"
#include "function/FunctionFiles.h"
#include "hotkeys/HotkeyImage.h"
#include "hotkeys/HotkeyKeys.h"
#include "link/ScaleCommands.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageFileWriter.h"
#include "images/LabelImage.h"
#include "images/LfzkList.h"
#include "images/LogoImage.h"
#include "images/MessageImage.h"
#include "images/SmallImages.h"
#include "link/FirmwareNumber.h"
#include "scalelist/TFerrumMachine.h"
#include "status/StatusText.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr char NoPluFileKey[] = "sNoAssignPLUFile";

ScaleLoopOptions downloadOptions()
{
    ScaleLoopOptions options;
    options.rows = ScaleLoopOptions::Rows::Selected;
    options.readCapabilities = true;
    options.startTimeLines = true;
    options.separatorLength = DownloadWorkflow::SeparatorLength;
    options.warnWhenNothingTaken = true;
    return options;
}

quint32 bit(int index)
{
    return quint32(1) << index;
}

// A row counts as a file row when any of its label or PLU cells is filled; rowFileOf skips rows
// that fill none of them.
bool rowNamesLabelOrPlu(const ScaleRow& row)
{
    return !row.cell(ScaleListLayout::ColLabelFormat1).trimmed().isEmpty() || !row.cell(ScaleListLayout::ColLabelFormat2).trimmed().isEmpty()
        || !row.cell(ScaleListLayout::ColPluFile).trimmed().isEmpty();
}

} // namespace

DownloadWorkflow::DownloadWorkflow(ScaleListSnapshot list, DownloadChoice choice, ImageSettings settings)
    : ScaleWorkflow(std::move(list), downloadOptions())
    , FChoice(choice)
    , FSettings(std::move(settings))
{
}

QString DownloadWorkflow::pluFileOf(int row, const QString& workDirectory) const
{
    // With per-scale files, the PLU file name comes from the scale's address, whatever the row
    // cells say.
    if (list().PerScaleFiles)
        return TFerrumMachine::perScaleFileName(list().ProgramDirectory, "DPLU", list().row(row).address());
    return rowFileOf(row, ScaleListLayout::ColPluFile, workDirectory);
}

QString DownloadWorkflow::rowFileOf(int row, int column, const QString& workDirectory) const
{
    // The search walks up from row to row 1. The first file row decides: it returns its cell for
    // column, or nothing when that cell is empty, even if a higher row fills it. For example, if
    // row 3 names only a PLU file and row 1 a label, row 3 gets no label.
    for (int above = row; above >= 1; --above) {
        const ScaleRow& texts = list().row(above);
        if (!rowNamesLabelOrPlu(texts))
            continue;
        const QByteArray name = texts.cell(column).trimmed();
        if (name.isEmpty())
            return {};
        const QString path = CodePage::toText(name);
        // A relative name is resolved against the work directory.
        return QDir::isAbsolutePath(path) ? path : QDir(workDirectory).filePath(path);
    }
    return {};
}

bool DownloadWorkflow::prepareFonts(WorkflowContext& context, ImageSet& images)
{
    const ImageTarget target = imageTargetOf(context.capabilities);
    // The rare-character font goes out only under the Chinese language code, with area CHINA, and
    // to scales whose kind is not "LP".
    if (FSettings.chinese() && FSettings.area == "CHINA" && context.capabilities.scaleKind != "LP") {
        const std::optional<quint32> pack = DownloadFonts::otherFontPack(context, FSettings, target, images);
        if (!pack)
            return false;
        FGlobalMask |= *pack;
    }
    if (!FChoice.singleFont && !FChoice.doubleFont)
        return true;
    // The question is asked once and covers both font kinds.
    const bool regenerate = DownloadFonts::askRegenerate(context, FSettings, FChoice.singleFont, FChoice.doubleFont);
    // Single-byte fonts are prepared before double-byte fonts, and the first failure ends
    // BeforeRun.
    for (const auto& [chosen, prepare] : { std::pair { FChoice.singleFont, &DownloadFonts::singleByte },
                                           std::pair { FChoice.doubleFont, &DownloadFonts::doubleByte } }) {
        if (!chosen)
            continue;
        const std::optional<quint32> fonts = prepare(context, FSettings, target, regenerate, images);
        if (!fonts)
            return false;
        FGlobalMask |= *fonts;
    }
    return true;
}

bool DownloadWorkflow::BeforeRun(WorkflowContext& context)
{
    // The run state is reset so a second run never reuses the bits or images of the first.
    FGlobalMask = 0;
    FRunImages.reset();
    FHotkeyFunctions = GetConfig().isShowCusHotKeyFun;
    FFactory.reset();
    // The factory transfer is prepared before any image is built, and a failure ends the run.
    if (FChoice.factory && !(FFactory = FactoryTransfer::prepare(context, list())))
        return false;
    auto images = std::make_shared<ImageSet>();
    // The set-function editor may have switched the second message layout since the program
    // started; the PLU images of this run follow SYSTEM.CFG as the run read it.
    FSettings.useMessage2 = context.settings.system->UseMessage2;
    if (!prepareFonts(context, *images))
        return false;
    if (FChoice.clearAccount) {
        const QByteArray clear = SmallImages::clearAccounts();
        try {
            // The account-clear image is also saved to the image folder; a write error ends the
            // run.
            ImageFile::saveIfChanged(FSettings.imagePath(QLatin1String(ImageTable::entry(ImageTable::Index::ClearAccount)->fileName)), clear);
        } catch (const ImageBuildError& error) {
            context.status.AddLine(error.message());
            return false;
        }
        images->insert(ImageTable::Index::ClearAccount, clear);
        FGlobalMask |= bit(ImageTable::Index::ClearAccount);
    }
    if (FChoice.inputMethod) {
        // The input-method image is taken from the program folder as it stands.
        ImageTable::readFile(*images, FSettings.programFolder, ImageTable::Index::InputMethod);
        FGlobalMask |= bit(ImageTable::Index::InputMethod);
    }
    // FRunImages is set only once every shared image has been made.
    FRunImages = std::move(images);
    return true;
}

void DownloadWorkflow::PrepareLink(TPBusComm& link)
{
    link.setRetryCount(RetryCount);
}

int DownloadWorkflow::LfzkTableSize(SessionContext&) const
{
    return FSettings.chinese() ? static_cast<int>(LfzkList::load(FSettings).size()) : 0;
}

bool DownloadWorkflow::preparePlu(SessionContext& context, const ScaleVisit& visit, ImageSet& images, quint32& mask)
{
    const QString source = pluFileOf(visit.Row, context.workDirectory);
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        // Sending the other images and ending "O" would tell the operator the PLUs went out.
        QString line = GetLangText(NoPluFileKey);
        if (!source.isEmpty())
            line += QLatin1Char(' ') + QDir::toNativeSeparators(source);
        context.status.AddLine(line);
        return false;
    }
    // Hotkeys are prepared only when the files come from the list rows, never with per-scale
    // files.
    if (!list().PerScaleFiles && !prepareHotkey(context, visit, source, images, mask))
        return false;
    context.status.AddLine(GetLangText("sPreparePluData"));
    const PluPreparation built = PluPreparation::build(source, FSettings, imageTargetOf(context.capabilities), context.status);
    if (!built.Ok)
        return false;
    images = images.with(*built.Images);
    mask |= built.Mask;
    return true;
}

bool DownloadWorkflow::prepareHotkey(SessionContext& context, const ScaleVisit& visit, const QString& pluFile, ImageSet& images, quint32& mask)
{
    try {
        // A named hotkey file that does not exist gets a status line but returns true, so the PLU
        // download goes on without hotkeys.
        QString keyFile = list().nearestFile(visit.Row, ScaleListLayout::ColHotkeyFile, context.workDirectory);
        HotkeyKeys::KeyList keys;
        if (!keyFile.isEmpty()) {
            if (!QFileInfo::exists(keyFile)) {
                context.status.AddLine(GetLangText("sHotkeyFileNotExist") + QLatin1Char(' ') + QDir::toNativeSeparators(keyFile));
                return true;
            }
            keys = HotkeyKeys::keyListOf(keyFile, {});
        } else {
            // Only a PLU text file has a hotkey column; a binary ".PLU" file sends no hotkeys.
            if (!PluPreparation::isTextPluFile(pluFile))
                return true;
            // The derived key file is written under a lock on its path, because every session
            // derives into the same file in the work directory.
            keyFile = QDir(context.workDirectory).filePath(QLatin1String(HotkeyKeys::DerivedFileName));
            keys = context.prepared.exclusive(keyFile, [&] { return HotkeyKeys::deriveKeyFile(pluFile, context.workDirectory); });
        }
        if (FHotkeyFunctions)
            HotkeyKeys::applyHotkeyFunctions(keys, FSettings.programFolder + QStringLiteral("DB/TESSRA.db"));
        const QByteArray image = HotkeyImage::build(keys, imageTargetOf(context.capabilities).pluClass, FSettings.lfcodeLen, keyFile);
        ImageFileWriter::save(FSettings.imagePath(QLatin1String(HotkeyImage::FileName)), image);
        images.insert(ImageTable::Index::Hotkey, image);
        mask |= bit(ImageTable::Index::Hotkey);
        return true;
    } catch (const DataFileError& error) {
        context.status.AddLine(error.message());
        return false;
    }
}

bool DownloadWorkflow::prepareLabel(SessionContext& context, const ScaleVisit& visit, int slot, ImageSet& images, quint32& mask)
{
    // FirstSlot selects label D0 and the first label-format column; any other slot selects D1 and
    // the second.
    const bool d0 = slot == LabelImage::FirstSlot;
    const QString source = rowFileOf(visit.Row, d0 ? ScaleListLayout::ColLabelFormat1 : ScaleListLayout::ColLabelFormat2, context.workDirectory);
    // A label that is not named, or whose file is missing, is simply not sent, and that does not
    // count as a failure.
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return true;
    context.status.AddLine(GetLangText(d0 ? "sPrepareLabelD0Data" : "sPrepareLabelD1Data"));
    const int index = d0 ? ImageTable::Index::LabelD0 : ImageTable::Index::LabelD1;
    try {
        images.insert(index, *LabelPreparation::build(source, slot, FSettings, imageTargetOf(context.capabilities)));
    } catch (const ImageBuildError& error) {
        context.status.AddLine(error.message());
        return false;
    }
    mask |= bit(index);
    return true;
}

bool DownloadWorkflow::prepareLogo(SessionContext& context, ImageSet& images, quint32& mask)
{
    const ScaleCapabilities& scale = context.capabilities;
    std::optional<LogoImage::Mode> mode;
    // PluNoLimit is checked first, so such a scale takes the row layout even when its message
    // class is MessagesModel2.
    if (scale.pluClass == ScaleCapabilities::PluNoLimit)
        mode = LogoImage::Mode::Rows;
    else if (scale.messageClass == ScaleCapabilities::MessagesModel2)
        mode = LogoImage::Mode::Columns;
    if (!mode) {
        context.status.AddLine(GetLangText("sLogoNotForScale"));
        return false;
    }
    context.status.AddLine(GetLangText("sPrepareLogo"));
    try {
        const QByteArray logo = LogoImage::fromFile(FChoice.logoPicture, *mode);
        const QString path = FSettings.imagePath(QLatin1String(LogoImage::FileName));
        // The save is locked on the path so concurrent sessions never write the logo file at the
        // same time.
        context.prepared.exclusive(path, [&] { ImageFile::saveIfChanged(path, logo); });
        images.insert(ImageTable::Index::Logo, logo);
    } catch (const ImageBuildError& error) {
        context.status.AddLine(error.message());
        return false;
    }
    mask |= bit(ImageTable::Index::Logo);
    return true;
}

bool DownloadWorkflow::clearTables(SessionContext& context)
{
    TPBusComm& link = context.link;
    const ImageTarget target = imageTargetOf(context.capabilities);
    ImageSender sender(link, context.capabilities, FSettings.address, ImageSet(), nullptr);
    const int interval = link.retryInterval();
    link.setRetryInterval(interval * ClearIntervalFactor);
    const int messageBase = MessageImage(FSettings, target, {}).effectiveMessageBase();
    const bool ok = sender.clearPluAreas(messageBase, context.capabilities.pluClass != ScaleCapabilities::Plu1024);
    link.setRetryInterval(interval);
    return ok;
}

void DownloadWorkflow::reportImageFiles(WorkflowContext& context)
{
    // Shows the errors of the ImageFileWriter saves made during the run, as wait returns them.
    for (const ImageBuildError& failure : ImageFileWriter::wait())
        context.status.AddLine(failure.message());
}

StepResult DownloadWorkflow::ScaleSteps(SessionContext& context, const ScaleVisit& visit)
{
    // The label images take their commands by the firmware number; a scale that does not tell
    // it counts as an old one, whatever the scale before it said.
    context.capabilities.firmwareNumber = ReadFirmwareNumber(context.link).value_or(0);
    const ScaleCapabilities& scale = context.capabilities;
    // Each scale starts from the run-wide bits and adds its own, so one scale's images never reach
    // the next scale.
    quint32 mask = FGlobalMask;
    // This scale's own images, kept by these steps alone.
    ImageSet own;

    if (FFactory) {
        // The factory result, whether it failed or was refused, is returned unchanged, and nothing
        // else is sent.
        const StepResult factory = FFactory->run(context, visit);
        if (!factory.Ok)
            return factory;
    }

    if (FChoice.logo && !prepareLogo(context, own, mask))
        return StepResult::refused();
    if (FChoice.labelD0 && !prepareLabel(context, visit, LabelImage::FirstSlot, own, mask))
        return StepResult::refused();
    if (FChoice.labelD1 && !prepareLabel(context, visit, LabelImage::LastSlot, own, mask))
        return StepResult::refused();
    if (FChoice.plu && !preparePlu(context, visit, own, mask))
        return StepResult::refused();

    if (FChoice.functionSet) {
        context.status.AddLine(GetLangText("sPrepareFunctionSet"));
        // FUNCTION.USR is one file for every scale: sessions write it in turn.
        const PrepareFunctionResult function = context.prepared.exclusive(QStringLiteral("FUNCTION.USR"), [&] {
            // The function set is prepared for the visited scale's address, with the run's current
            // time.
            return PrepareFunction(*context.settings.system, visit.Target.Address, false, context.now(), context.settings.customBarcode);
        });
        if (!function.written) {
            context.status.AddLine(QDir::toNativeSeparators(function.path) + QStringLiteral(": ") + function.error);
            return StepResult::refused();
        }
        own.insert(ImageTable::Index::FunctionSet, function.packet);
        mask |= bit(ImageTable::Index::FunctionSet);
    }

    if (FChoice.units) {
        context.status.AddLine(GetLangText("sPrepareUserWeightUnit"));
        const QByteArray units = SmallImages::units(FSettings, imageTargetOf(scale), LfzkList::load(FSettings));
        try {
            const QString path = FSettings.imagePath(QLatin1String(ImageTable::entry(ImageTable::Index::Units)->fileName));
            context.prepared.exclusive(path, [&] { ImageFile::saveIfChanged(path, units); });
        } catch (const ImageBuildError& error) {
            context.status.AddLine(error.message());
            return StepResult::refused();
        }
        own.insert(ImageTable::Index::Units, units);
        mask |= bit(ImageTable::Index::Units);
    }

    // The PLU areas are cleared only when the PLU bit is set, before any image goes out.
    if ((mask & bit(ImageTable::Index::Plu)) && !clearTables(context))
        return StepResult::failure("sCommunicateError");

    ImageSender sender(context.link, scale, FSettings.address, FRunImages ? FRunImages->with(own) : own, &context.status);
    // Images go out in ascending table index, so shared images and own images are interleaved by
    // their index.
    for (int index = 0; index < ImageTable::Count; ++index) {
        if (!(mask & bit(index)))
            continue;
        // The GB font is skipped on Messages197 scales, and 24L24 and 12L24 go only to scales with
        // font type 4.
        if (index == ImageTable::Index::Gb3s1516 && scale.messageClass == ScaleCapabilities::Messages197)
            continue;
        if ((index == ImageTable::Index::Font24L24 || index == ImageTable::Index::Font12L24) && scale.fontType != 4)
            continue;
        if (!sender.sends(index))
            continue;
        context.status.AddLine(GetLangText("sDownload") + QLatin1Char(' ') + QLatin1String(ImageTable::entry(index)->displayName));
        const ImageSender::Result sent = sender.sendImage(index);
        // A problem line is shown even when the send succeeded.
        if (!sent.Problem.isEmpty())
            context.status.AddLine(sent.Problem);
        if (!sent.Ok)
            return StepResult::failure("sCommunicateError");
    }
    return StepResult::success();
}

void DownloadWorkflow::AfterRun(WorkflowContext& context, const RunSummary&)
{
    reportImageFiles(context);
    context.status.AddLine(QStringLiteral("\r\n\r\n>>>>>>>>") + GetLangText("sLastDownloadData") + StatusText::dateTimeText(context.now()));
    // Two rules of asterisks close the run's block before the day log is written.
    const QString rule(ClosingRuleLength, QLatin1Char('*'));
    context.status.AddLine(rule);
    context.status.AddLine(rule);
    context.status.WriteDayLog();
}
