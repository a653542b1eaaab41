#pragma once

#include "ImageTarget.h"
#include "PluSlot.h"

#include <QByteArray>
#include <QList>

struct ImageSettings;
struct ImageTarget;

// PLU.USR: 261-byte records, four PLU slots each, addressed by the scale's PLU class.
namespace PluImage {

// How many PLUs the class holds (1024, 5120 or the 65535 of the file format).
qsizetype capacity(PluClass pluClass);
// The memory block of record i.
int blockAddress(qsizetype i, const ImageSettings& settings, PluClass pluClass);

// The image of the PLUs the class holds; the last record is padded with empty slots.
QByteArray build(const QList<TPlu>& plus, const ImageSettings& settings, const ImageTarget& target,
                 const PluSlot::CodeFor& codeFor);

} // namespace PluImage
