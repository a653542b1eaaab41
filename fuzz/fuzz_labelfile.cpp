// Feeds arbitrary bytes to the label-file reader as a ".SCR" file for both custom slots, on old
// and new "LS" scales with 72- and 56-byte rows. Every input either is refused with an error
// naming the file or gives whole, correctly summed records within the slot's area.
#include "FuzzHome.h"

#include "images/ImageBuildError.h"
#include "images/ImageTarget.h"
#include "images/LabelImage.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (int variant = 0; variant < 4; ++variant) {
        ImageTarget target;
        target.scaleKind = "LS";
        target.firmwareNumber = variant & 1 ? 5472 : 0;
        target.labelFlags[0] = variant >> 1;
        for (int slot = 6; slot <= 7; ++slot) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            try {
                const QByteArray image = LabelImage::build(buffer, QStringLiteral("fuzz.SCR"), slot, target, MemoryMap {});
                FuzzHome::checkRecords(image, false);
                const qsizetype records = image.size() / 261;
                if (records < 1 || records > 1 + (variant & 1 ? 256 : 96))
                    abort();
                if (image.at(3) != static_cast<char>(slot))
                    abort();
            } catch (const ImageBuildError& error) {
                if (error.file() != QStringLiteral("fuzz.SCR"))
                    abort();
            }
        }
    }
    return 0;
}
