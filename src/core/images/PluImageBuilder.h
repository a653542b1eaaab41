#pragma once

#include "ImageSettings.h"
#include "ImageTarget.h"
#include "InfoBlocks.h"
#include "PluSlot.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ScaleCodes;
struct PluFileContent;
struct PluSources;
struct TPlu;

// The PLU build pass: from the records of a ".PLU" file, PLU.USR and the images built in the
// same pass (MES.USR, MAPPED.USR, USER.FNT and USER.IDX, and for Chinese installations in China
// the other-font pack). The pass is built in memory; save() then writes its files into the
// program folder, so a bad file never leaves a half-written image.
class PluImageBuilder
{
public:
    // What the pass reads besides the records.
    struct Inputs {
        // The messages of the ".MSG" file beside the PLU file; nothing when there is none.
        std::optional<QByteArrayList> messages;
        InfoBlocks::Blocks info = InfoBlocks::zero(); // of the ".INFO" file beside it
        QList<quint16> lfzk; // the LFZK list, used under the Chinese language code
        bool otherFontExists = false; // Other.FNT is drawn only when there is none

        // From the files read once. messageLines, when given, are the lines of the ".MSG" file
        // that the conversion of a ".TXT" file has just written. Throws ImageBuildError naming
        // the ".MSG" or ".INFO" file when it is there but cannot be read.
        static Inputs of(const PluSources& sources, const ImageSettings& settings, const ImageTarget& target,
                         const std::optional<QByteArrayList>& messageLines = std::nullopt);
    };

    PluImageBuilder(ImageSettings settings, ImageTarget target);
    ~PluImageBuilder();

    // Reads the ".PLU" file and the files beside it, builds and saves the pass. False when the
    // file is of another version than 251 (nothing is written). Throws ImageBuildError naming the
    // file for a file that cannot be read or is cut short.
    bool build(const QString& pluPath);
    // Builds the pass in memory; false when the content is of another version than 251.
    bool build(const PluFileContent& content, const Inputs& inputs);

    // MES.USR from the ".MSG" and ".INFO" files beside a PLU file (with the user font files under
    // the Chinese language code), saved; false (nothing written) when there is no ".MSG" file.
    bool buildMessages(const QString& pluPath);

    // The images of the last pass by file name.
    const QMap<QString, QByteArray>& images() const { return FImages; }
    // Writes the images of the last pass into the program folder. Throws ImageBuildError naming
    // the file that could not be written.
    void save();

    // The scale codes of the last pass (null outside the Chinese language code): the user font
    // and the way back from codes to characters.
    const ScaleCodes* scaleCodes() const { return FCodes.get(); }
    // The numbers of the long messages of the last pass that the scale had no room for, written
    // cut to one message block (MessageImage::shortened).
    const QList<int>& shortenedMessages() const { return FShortenedMessages; }
    // The files the last save wrote, in name order.
    QStringList writtenFiles() const { return FWritten; }

private:
    // The MES.USR of a PLU file's messages, empty when it has none to build from.
    QByteArray messageImage(const PluFileContent* content, const Inputs& inputs);
    void startPass(const QList<quint16>& lfzk);
    void collectRareCharacters(const QList<TPlu>& plus, bool otherFontExists);
    void finishPass();

    ImageSettings FSettings;
    ImageTarget FTarget;
    std::unique_ptr<ScaleCodes> FCodes;
    PluSlot::CodeFor FCodeFor;
    QMap<QString, QByteArray> FImages; // file name -> bytes
    QStringList FWritten;
    QList<int> FShortenedMessages;
};
