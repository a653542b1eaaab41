/*
 * Holds up to 32 images in a fixed array, with a bit mask saying which indexes are set; an index
 * can hold either bytes or a problem text. Lookups of absent or out-of-range indexes return shared
 * empty values by reference instead of failing.
 */
#include "ImageSet.h"

namespace {

// Returned by reference, so they are static and outlive every caller.
const QByteArray NoBytes;
const QString NoProblem;

quint32 bit(int index)
{
    // index must be 0 to 31; callers check valid first.
    return quint32(1) << index;
}

} // namespace

bool ImageSet::contains(int index) const
{
    return valid(index) && (FPresent & bit(index)) != 0;
}

const QByteArray& ImageSet::bytes(int index) const
{
    return contains(index) ? FImages[static_cast<size_t>(index)].bytes : NoBytes;
}

const QString& ImageSet::problem(int index) const
{
    return contains(index) ? FImages[static_cast<size_t>(index)].problem : NoProblem;
}

void ImageSet::insert(int index, QByteArray bytes)
{
    if (!valid(index))
        return;
    // Storing bytes clears any problem held under the index, and insertProblem clears the bytes.
    FImages[static_cast<size_t>(index)] = { std::move(bytes), QString() };
    FPresent |= bit(index);
}

void ImageSet::insertProblem(int index, QString problem)
{
    if (!valid(index))
        return;
    FImages[static_cast<size_t>(index)] = { QByteArray(), std::move(problem) };
    FPresent |= bit(index);
}

ImageSet ImageSet::with(const ImageSet& other) const
{
    ImageSet combined = *this;
    // Per index, other's entry wins; the mask OR below marks its indexes present.
    for (int index = 0; index < Capacity; ++index) {
        if (other.contains(index))
            combined.FImages[static_cast<size_t>(index)] = other.FImages[static_cast<size_t>(index)];
    }
    combined.FPresent |= other.FPresent;
    return combined;
}
