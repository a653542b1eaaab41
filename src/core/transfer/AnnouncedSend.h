#pragma once

#include "config/MemoryMap.h"
#include "images/ImageSet.h"

#include <QList>

struct SessionContext;

// Sends the images of the set at these indexes in index order to the session's scale, each
// announced with the text of announceKey ("sDownload", "sUpdate") and its display name; an image
// with nothing to send is passed over. The first failure adds "sCommunicateError" and returns
// false. userFontGlyphs: the glyphs of the user font already on the scale, after which USER.FNT
// goes.
bool sendAnnounced(SessionContext& session, const MemoryMap& map, const ImageSet& images, const QList<int>& indexes,
                   const char* announceKey, int userFontGlyphs = 0);
