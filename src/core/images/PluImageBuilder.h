#pragma once

#include "ImageSettings.h"
#include "ImageTarget.h"

#include <QString>

// The PLU build pass: from a ".PLU" file, PLU.USR and the images built in the same pass, written
// into the program folder. Everything is built in memory first and saved only when the whole pass
// succeeded, so a bad file never leaves a half-written image.
class PluImageBuilder
{
public:
    PluImageBuilder(ImageSettings settings, ImageTarget target);

    // False when the file is of another version than 251 (no image is written). Throws
    // ImageBuildError naming the file for a file that cannot be read or is cut short.
    bool build(const QString& pluPath);

private:
    ImageSettings FSettings;
    ImageTarget FTarget;
};
