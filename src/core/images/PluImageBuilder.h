#pragma once

#include "ImageSettings.h"
#include "ImageTarget.h"
#include "PluSlot.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class ScaleCodes;
struct PluFileContent;
struct TPlu;

// The PLU build pass: from a ".PLU" file, PLU.USR and the images built in the same pass (MES.USR,
// MAPPED.USR, USER.FNT and USER.IDX, and for Chinese installations in China the other-font pack)
// written into the program folder. Everything is built in memory first and saved only
// when the whole pass succeeded, so a bad file never leaves a half-written image.
class PluImageBuilder
{
public:
    PluImageBuilder(ImageSettings settings, ImageTarget target);
    ~PluImageBuilder();

    // False when the file is of another version than 251 (no image is written). Throws
    // ImageBuildError naming the file for a file that cannot be read or is cut short.
    bool build(const QString& pluPath);

    // MES.USR from the ".MSG" and ".INFO" files beside a PLU file (with the user font files under
    // the Chinese language code); false (nothing written) when there is no ".MSG" file.
    bool buildMessages(const QString& pluPath);

    // The scale codes of the last pass (null outside the Chinese language code): the user font
    // and the way back from codes to characters.
    const ScaleCodes* scaleCodes() const { return FCodes.get(); }
    // The files the last pass wrote, in name order.
    QStringList writtenFiles() const { return FWritten; }

private:
    // The MES.USR of a PLU file's messages, empty when it has none to build from.
    QByteArray messageImage(const QString& pluPath, const PluFileContent* content);
    void startPass();
    void collectRareCharacters(const QList<TPlu>& plus);
    void saveAll();

    ImageSettings FSettings;
    ImageTarget FTarget;
    std::unique_ptr<ScaleCodes> FCodes;
    PluSlot::CodeFor FCodeFor;
    QMap<QString, QByteArray> FImages; // file name -> bytes, saved together at the end of a pass
    QStringList FWritten;
};
