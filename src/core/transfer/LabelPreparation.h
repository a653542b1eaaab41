#pragma once

#include "images/ImageSettings.h"
#include "images/ImageTarget.h"

#include <QByteArray>
#include <QString>

#include <memory>

// LABELD0.USR (slot 6) or LABELD1.USR (slot 7) from a label file for one target, in memory, and
// saved into the program folder for people and tools to look at (by the image file writer). The same label file
// (unchanged: same size, time and bytes) for the same kind of scale gives the image built before
// without building it again. Shared by "Download data" and "Broadcast data".
namespace LabelPreparation {

// The image's records. Throws ImageBuildError naming the label file when it cannot be read or
// built.
std::shared_ptr<const QByteArray> build(const QString& labelPath, int slot, const ImageSettings& settings, const ImageTarget& target);

} // namespace LabelPreparation
