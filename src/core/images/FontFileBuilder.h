#pragma once

#include "ImageSettings.h"
#include "ImageTarget.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class ProgressSink;
class StopToken;

// Renders the font files of the font table into the program folder, where every scale image is
// kept. A font file that exists already (its name matched without regard to case) is kept as it
// is, unless it is empty: the download deletes the files it wants made anew. A file is written whole once its last
// glyph is drawn, so a stopped or failed build leaves no half font behind to be sent later.
class FontFileBuilder
{
public:
    struct Outcome {
        int number = 0;
        QString fileName;
        enum class Result { Written, Kept, NothingToDraw } result = Result::Written;
        qint64 size = 0;
        QString face; // the face the font matcher gave the request
    };

    FontFileBuilder(ImageSettings settings, ImageTarget target);

    // Fonts first to last, each shown with its name and glyph count. False when the operator
    // stopped it (the font being drawn is not
    // written); throws ImageBuildError when a file cannot be written or there is no font engine.
    bool build(int first, int last, ProgressSink& progress, const StopToken& stop);
    const QList<Outcome>& outcomes() const { return FOutcomes; }
    // The bytes of every file the last build wrote (fonts and Other.Hex), by file name; the files
    // it kept are not among them.
    const QMap<QString, QByteArray>& written() const { return FWritten; }

    // The bytes of one font file of the table, fonts 0 to 5, 7 and 8 (font 6, the other-font
    // pack, is made from OtherFnt.txt by build(), and only when that list is not empty);
    // nothing when stopped.
    std::optional<QByteArray> render(int number, ProgressSink& progress, const StopToken& stop);
    // The face the font matcher gives font number's request.
    QString faceOf(int number) const;

private:
    bool buildOtherFont(ProgressSink& progress, const StopToken& stop);

    void save(const QString& name, const QByteArray& bytes);

    ImageSettings FSettings;
    ImageTarget FTarget;
    QList<Outcome> FOutcomes;
    QMap<QString, QByteArray> FWritten;
};
