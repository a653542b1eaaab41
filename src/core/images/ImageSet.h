#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

// Scale images held in memory, each under its index in the download's image table. An image is
// either its bytes, ready to send, or the reason an input it stands for could not be read (a
// font file or IM.BIN that is a folder, say), which the sender reports for each scale.
//
// A set is filled while it is prepared and then only read: once it is handed on as a
// SharedImageSet no one changes it, so any number of sessions may read it at once (the byte
// arrays inside are implicitly shared and never written).
class ImageSet
{
public:
    static constexpr int Capacity = 32;

    bool contains(int index) const;
    // The image's bytes; empty when the set does not hold it, or holds a problem instead.
    const QByteArray& bytes(int index) const;
    // Why the image cannot be had; empty when it can (or is not in the set).
    const QString& problem(int index) const;
    // The indexes held, as bits.
    quint32 indexes() const { return FPresent; }
    bool isEmpty() const { return FPresent == 0; }

    void insert(int index, QByteArray bytes);
    void insertProblem(int index, QString problem);

    // This set with every image of other added, other's taking the place of this one's under the
    // same index: the images of a run that every scale shares, completed by one scale's own.
    ImageSet with(const ImageSet& other) const;

private:
    struct Image {
        QByteArray bytes;
        QString problem;
    };
    static bool valid(int index) { return index >= 0 && index < Capacity; }

    std::array<Image, Capacity> FImages;
    quint32 FPresent = 0;
};

using SharedImageSet = std::shared_ptr<const ImageSet>;
