/*
 * Runs the PLU update of one prepared update file on one connected scale. run handles the optional
 * FTP fetch and the file's usability, writes the progress lines, then takes one of two paths: a
 * ".TXT" file goes to sendTxt, which builds full PLU images and sends them; any other file goes to
 * sendUpdate, which builds a pass of named image files, writes them to disk and sends the chosen
 * ones through sendAnnounced. The session's prepared store is shared between scales: its exclusive
 * calls let one session at a time into the work under a key, and its once call builds the
 * non-Chinese pass under a key made from the inputs. An ImageBuildError thrown on either path
 * becomes a status line and a false result.
 */
#include "PluUpdateStep.h"

#include "AnnouncedSend.h"
#include "ExchangeHooks.h"
#include "ImageTable.h"
#include "PluPreparation.h"
#include "ScaleImageTarget.h"
#include "ScaleUserFont.h"
#include "UpdatePreparation.h"

#include "config/LanguageTable.h"
#include "images/ImageBuildError.h"
#include "images/ImageFile.h"
#include "images/ImageSettings.h"
#include "images/LfzkList.h"
#include "images/PluUpdateBuild.h"
#include "workflow/WorkflowContext.h"

#include <QDir>
#include <QFileInfo>

namespace PluUpdateStep {

namespace {

using Pass = QMap<QString, QByteArray>;

// The file names a pass may hold, each paired with the image-table index it is sent under.
// sendUpdate walks them in this order, so this order is also the order of the indexes it sends.
const QList<std::pair<QString, int>>& passImages()
{
    static const QList<std::pair<QString, int>> images {
        { QStringLiteral("PLU.USR"), ImageTable::Index::Plu },
        { QStringLiteral("USER.FNT"), ImageTable::Index::UserFont },
        { QStringLiteral("USER.IDX"), ImageTable::Index::UserIndex },
        { QStringLiteral("Other.Hex"), ImageTable::Index::OtherHex },
        { QStringLiteral("Other.FNT"), ImageTable::Index::OtherFont },
    };
    return images;
}

// Writes the pass's files; sessions write them in turn.
void save(SessionContext& session, const ImageSettings& settings, const Pass& pass)
{
    // The "PLU.USR" key keeps two sessions from writing the same image files at once. In the
    // Chinese path this is entered while "OtherFnt.txt" is already held.
    session.prepared.exclusive(QStringLiteral("PLU.USR"), [&] {
        for (auto it = pass.cbegin(); it != pass.cend(); ++it)
            ImageFile::saveIfChanged(settings.imagePath(it.key()), it.value());
    });
}

bool sendTxt(SessionContext& session, const PreparedUpdate& update, const ImageSettings& settings)
{
    // Built with the image target of this scale's capabilities. Images is dereferenced below only
    // after Ok is checked.
    const PluPreparation built = PluPreparation::build(update.file, settings, imageTargetOf(session.capabilities), session.status);
    if (!built.Ok)
        return false;
    // Full-code settings send the Message image after the PLU image; otherwise the user font and
    // user index follow it, giving Plu, UserFont, UserIndex.
    QList<int> indexes { ImageTable::Index::Plu };
    if (settings.fullCode)
        indexes << ImageTable::Index::Message;
    else
        indexes << ImageTable::Index::UserFont << ImageTable::Index::UserIndex;
    return sendAnnounced(session, settings.address, *built.Images, indexes, "sUpdate");
}

bool sendUpdate(SessionContext& session, const PreparedUpdate& update, const ImageSettings& settings)
{
    const ImageTarget target = imageTargetOf(session.capabilities);
    std::shared_ptr<const Pass> pass;
    int glyphsOnScale = 0;
    if (settings.chinese()) {
        // Under the Chinese language code the font the scale already holds is read back first. A
        // failed read ends the step with the communication error line.
        const std::optional<UserFontOnScale> onScale = ScaleUserFont::read(session.link, session.capabilities, settings.address);
        if (!onScale) {
            session.status.AddLine(GetLangText("sCommunicateError"));
            return false;
        }
        // The number of glyphs read back is passed on to sendAnnounced.
        glyphsOnScale = static_cast<int>(onScale->characters.size());
        // OtherFnt.txt is read and written by one scale's pass at a time.
        pass = session.prepared.exclusive(QStringLiteral("OtherFnt.txt"), [&] {
            // Built from the LFZK list and the font read back, then saved while the "OtherFnt.txt"
            // key is still held.
            auto built = std::make_shared<const Pass>(PluUpdateBuild::build(update.content.plus, settings, target, LfzkList::load(settings), *onScale));
            save(session, settings, *built);
            return built;
        });
    } else {
        // Without scale codes the image depends only on what the PLU slots take from the scale.
        const QString key = QStringLiteral("plu-update|%1|%2|%3").arg(update.read).arg(int(target.pluClass)).arg(target.nameWidth);
        pass = session.prepared.once<Pass>(key, [&] {
            // No LFZK list and no font from the scale.
            Pass built = PluUpdateBuild::build(update.content.plus, settings, target, {}, {});
            save(session, settings, built);
            return built;
        });
    }

    ImageSet images;
    QList<int> indexes;
    // The other-font images go only when the pass produced OtherFnt.txt and the scale kind is not
    // "LP".
    const bool otherFonts = pass->contains(QStringLiteral("OtherFnt.txt")) && session.capabilities.scaleKind != "LP";
    for (const auto& [name, index] : passImages()) {
        const bool font = index == ImageTable::Index::UserFont || index == ImageTable::Index::UserIndex;
        const bool other = index == ImageTable::Index::OtherHex || index == ImageTable::Index::OtherFont;
        // Full-code settings drop the user font and index, and the other-font pair is dropped
        // unless otherFonts holds.
        if ((font && settings.fullCode) || (other && !otherFonts))
            continue;
        // An image comes from the pass when the pass holds it. Otherwise an other-font image is
        // read from the program folder. A missing PLU or font image is not inserted, but its index
        // is still listed.
        if (pass->contains(name))
            images.insert(index, pass->value(name));
        else if (other)
            ImageTable::readFile(images, settings.programFolder, index);
        indexes.append(index);
    }
    return sendAnnounced(session, settings.address, images, indexes, "sUpdate", glyphsOnScale);
}

} // namespace

bool run(SessionContext& session, const PreparedUpdate& update, const ImageSettings& settings, ExchangeHooks& exchange, bool fetch)
{
    // The fetch happens only when the caller asks for it and the exchange has fetching on. A
    // failed fetch ends the step before the file's own state is looked at.
    if (fetch && exchange.fetchingOn() && !exchange.FtpGet(QFileInfo(update.file).fileName())) {
        session.status.AddLine(GetLangText("sNoAssignPLUFile") + QLatin1Char(' ') + QDir::toNativeSeparators(update.file));
        return false;
    }
    if (!update.usable()) {
        session.status.AddLine(update.error);
        return false;
    }
    session.status.AddLine(GetLangText("sUpdateTXP") + QStringLiteral("..."));
    // A merge error is reported but does not stop the send.
    if (!update.mergeError.isEmpty())
        session.status.AddLine(GetLangText("sUpdateTXP") + QStringLiteral("...") + GetLangText("sError") + QLatin1Char(' ') + update.mergeError);
    session.status.AddLine(GetLangText("sPreparePluUpdateData"));
    // ImageBuildError from building or sending becomes a status line and a false result.
    try {
        return update.txt ? sendTxt(session, update, settings) : sendUpdate(session, update, settings);
    } catch (const ImageBuildError& error) {
        session.status.AddLine(error.message());
        return false;
    }
}

} // namespace PluUpdateStep
