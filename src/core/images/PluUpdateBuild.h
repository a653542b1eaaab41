#pragma once

#include "ImageTarget.h"
#include "TPlu.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

struct ImageSettings;

// The user font a scale already holds, read back before a PLU update: its characters in order
// and the glyph bytes of its last, partly filled memory block.
struct UserFontOnScale {
    QList<quint16> characters;
    QByteArray lastBlockBytes;
};

// The PLU update pass, in memory, by file name: "PLU.USR" (the update records); under the
// Chinese language code "USER.FNT" and "USER.IDX" continuing the user font on the scale (the
// characters of the update that it lacks, nothing else); under the Chinese language code in China
// the other-font list continued from OtherFnt.txt ("OtherFnt.txt", "Other.Hex", and "Other.FNT"
// when there is none yet) when a name holds a character outside GB2312.
namespace PluUpdateBuild {

QMap<QString, QByteArray> build(const QList<TPlu>& plus, const ImageSettings& settings, const ImageTarget& target,
                                const QList<quint16>& lfzk, const UserFontOnScale& onScale);

} // namespace PluUpdateBuild
