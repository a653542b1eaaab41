/*
 * Runs the message update for one scale. It fetches the ".ini" and ".MSU" siblings of the update
 * file over FTP and converts the ".ini" into the ".MSU" when there is one. It then builds MES.USR
 * and, under Chinese settings, the user font and index that the messages need, and sends them
 * announced. Each stage adds a status line. Any failure adds a line and returns false, and an
 * ImageBuildError is turned into its message.
 */
#include "MessageUpdate.h"

#include "ExchangeHooks.h"
#include "AnnouncedSend.h"
#include "ImageTable.h"
#include "ScaleImageTarget.h"
#include "ScaleUserFont.h"

#include "config/LanguageTable.h"
#include "images/ImageBuildError.h"
#include "images/ImageSettings.h"
#include "images/LfzkList.h"
#include "images/MsuFile.h"
#include "images/ScaleCodes.h"
#include "images/SiblingFile.h"
#include "workflow/WorkflowContext.h"

#include <QFileInfo>

#include <memory>

namespace MessageUpdate {

bool run(SessionContext& session, const QString& updateFile, const ImageSettings& settings, ExchangeHooks& exchange)
{
    // With fetching off nothing arrives from the server, so the update counts as done.
    if (!exchange.fetchingOn())
        return true;
    const QString ini = SiblingFile::withExtension(updateFile, QStringLiteral("ini"));
    const QString msu = SiblingFile::withExtension(updateFile, QStringLiteral("MSU"));
    const bool gotIni = exchange.FtpGet(QFileInfo(ini).fileName());
    const bool gotMsu = exchange.FtpGet(QFileInfo(msu).fileName());
    // Either file is enough, because the ".MSU" can be made from the ".ini".
    if (!gotIni && !gotMsu) {
        session.status.AddLine(GetLangText("sNoAssignMesFile"));
        return false;
    }
    try {
        // When the ".ini" is present it takes precedence: the ".MSU" is rebuilt from it inside
        // session.prepared.exclusive for the ".MSU" path.
        if (QFileInfo(ini).isFile()) {
            session.status.AddLine(GetLangText("sConvertIni2Msu"));
            session.prepared.exclusive(msu, [&] { MsuFile::fromIni(ini, msu); });
        }
        // The fetch results are only flags, so the ".MSU" itself must exist before it is built.
        if (!QFileInfo(msu).isFile()) {
            session.status.AddLine(GetLangText("sNoAssignMesFile"));
            return false;
        }
        session.status.AddLine(GetLangText("sPrepareMesUpdateData"));
        const ImageTarget target = imageTargetOf(session.capabilities);
        std::unique_ptr<ScaleCodes> codes;
        int glyphsOnScale = 0;
        if (settings.chinese()) {
            // The characters already on the scale and the bytes of their last block seed
            // ScaleCodes. A failed read is reported as a communication error.
            const std::optional<UserFontOnScale> onScale = ScaleUserFont::read(session.link, session.capabilities, settings.address);
            if (!onScale) {
                session.status.AddLine(GetLangText("sCommunicateError"));
                return false;
            }
            codes = std::make_unique<ScaleCodes>(LfzkList::load(settings), settings, target);
            codes->adoptUserFont(onScale->characters, onScale->lastBlockBytes);
            // Passed to sendAnnounced; it stays 0 without Chinese settings.
            glyphsOnScale = static_cast<int>(onScale->characters.size());
        }
        // Without codes a default-constructed CodeFor is passed, so the messages are built with no
        // user-font mapping.
        const PluSlot::CodeFor codeFor = codes ? PluSlot::CodeFor([&codes](quint16 c) { return codes->codeFor(c); }) : PluSlot::CodeFor();
        ImageSet images;
        images.insert(ImageTable::Index::Message, MsuFile::image(msu, settings, target, codeFor));
        // With fullCode on only MES.USR goes into the set; the user font and index are added only
        // when codes were built.
        if (codes && !settings.fullCode) {
            images.insert(ImageTable::Index::UserFont, codes->userFontFile());
            images.insert(ImageTable::Index::UserIndex, codes->userIndexFile());
        }
        if (!sendAnnounced(session, settings.address, images, { ImageTable::Index::Message, ImageTable::Index::UserFont, ImageTable::Index::UserIndex },
                           "sUpdate", glyphsOnScale))
            return false;
    } catch (const ImageBuildError& error) {
        session.status.AddLine(error.message());
        return false;
    }
    return true;
}

} // namespace MessageUpdate
