#pragma once

#include "images/ImageSettings.h"
#include "images/ImageTarget.h"

#include <QtGlobal>

#include <optional>

class FontFileBuilder;
class ImageSet;
struct WorkflowContext;

// The font images that "Download data" makes once for every scale of a run, before any scale is
// contacted. Each step puts its images into the run's image set (the bytes it drew, or the file
// it kept as it stands) and returns the image-table bits of the images it stands for, or
// nothing when a font could not be made (stopped, or a file that cannot be written): the status
// then has a line naming the font file, and the run must end, since the scales would otherwise
// get fonts that do not match their PLU texts.
namespace DownloadFonts {

// Whether the fonts of the chosen options are made anew. With [Function] IsConfirmMakeFont off
// the fonts that exist are kept. With it on, the operator is asked "make the fonts anew?" only
// when a font file that the answer would replace exists; where none does there is nothing to
// keep, and they are made without a question.
bool askRegenerate(WorkflowContext& context, const ImageSettings& settings, bool singleFont, bool doubleFont);

// Other.FNT and Other.Hex from the rare-character list: Other.FNT is always drawn anew. Their bits
// are given only when the list has characters, so an index left from an earlier list never goes
// out without its glyphs.
std::optional<quint32> otherFontPack(WorkflowContext& context, const ImageSettings& settings, const ImageTarget& target,
                                     ImageSet& images);

// 8x16, 8x24, 16x32, 12x24, 12L24 and 8H16: a font file that exists is kept unless regenerate.
std::optional<quint32> singleByte(WorkflowContext& context, const ImageSettings& settings, const ImageTarget& target,
                                  bool regenerate, ImageSet& images);

// 16H16.FNT (drawn only when regenerate, else sent as it stands when there is one) and LFZK.FNT
// (drawn anew from the whole LFZK list every time; a fixed library is taken as it stands and
// must be there). An LFZK list without characters fails: the font would be empty and nothing
// sent.
std::optional<quint32> doubleByte(WorkflowContext& context, const ImageSettings& settings, const ImageTarget& target,
                                  bool regenerate, ImageSet& images);

// Puts the images of indexes into images: the bytes builder wrote for the image's file, or the
// file as it stands in the program folder when the builder kept it.
void collect(ImageSet& images, const FontFileBuilder& builder, const QString& programFolder, std::initializer_list<int> indexes);

} // namespace DownloadFonts
