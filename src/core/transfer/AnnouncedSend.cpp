/*
 * Sends the chosen images of a set to one scale over the session's link, writing an announcement
 * line, any problem text and the first failure into the session's status.
 */
#include "AnnouncedSend.h"

#include "ImageSender.h"
#include "ImageTable.h"

#include "config/LanguageTable.h"
#include "workflow/WorkflowContext.h"

bool sendAnnounced(SessionContext& session, const MemoryMap& map, const ImageSet& images, const QList<int>& indexes,
                   const char* announceKey, int userFontGlyphs)
{
    ImageSender sender(session.link, session.capabilities, map, images, &session.status);
    sender.setUserFontGlyphsOnScale(userFontGlyphs);
    for (int index : indexes) {
        // An image the sender has nothing to send for is skipped without an announcement.
        if (!sender.sends(index))
            continue;
        session.status.AddLine(GetLangText(announceKey) + QLatin1Char(' ') + QLatin1String(ImageTable::entry(index)->displayName));
        const ImageSender::Result sent = sender.sendImage(index);
        // A problem is reported even when the image was sent.
        if (!sent.Problem.isEmpty())
            session.status.AddLine(sent.Problem);
        if (!sent.Ok) {
            session.status.AddLine(GetLangText("sCommunicateError"));
            return false;
        }
    }
    return true;
}
