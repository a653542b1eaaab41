#pragma once

#include <QByteArray>

#include <array>

// The facts about the connected scale that the image builders need. The names follow the
// capability record that the capability read fills, so one small mapping joins the two.
enum class PluClass {
    Plu1024 = 0,
    Plu5120 = 1,
    NoLimit = 2,
};

struct ImageTarget {
    PluClass pluClass = PluClass::Plu1024;
    int messageClass = 0; // 0: 197 messages, 1: 1221, 2: 20000, 3: model byte 2
    QByteArray scaleKind = "LS"; // "LB", "LS" or "LP"
    int fontType = 0;
    int messageCount = 0;
    bool messageCountReported = false;
    int nameWidth = 36;
    std::array<int, 3> labelFlags {};
    int lfzkCharacterLimit = 0;
    int firmwareNumber = 0; // 0 when it could not be read: the scale counts as an old one

    // A scale whose messages are addressed by index rather than at the fixed 197-message area.
    bool extendedMessages() const { return messageClass == 1 || messageClass == 2 || messageCountReported; }

    bool operator==(const ImageTarget&) const = default;
};
