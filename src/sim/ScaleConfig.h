#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// What a simulated scale is: the model facts its capability reply carries and its numbers.
struct ScaleConfig {
    enum class PluClass { Plu1024, Plu5120, NoLimit };

    qint32 serialNo = 0;
    PluClass pluClass = PluClass::Plu1024;
    QByteArray kind = "LB"; // "LS", "LP" or "LB"
    int messageClass = 0; // 0..3
    std::optional<int> messageCount; // reported when set
    int fontType = 0; // 0, 3 or 4
    int nameWidth = 36; // 0 reports none
    int firmware = 5000;
    // How many account clears (0x84, and the marks that pages were read) the scale refuses before
    // it carries them out again: a scale whose clear fails.
    int refusedClears = 0;
    // The function settings block the scale starts with (256 bytes); empty: the block of
    // settings never changed (FunctionBlock::defaultBlock).
    QByteArray functionBlock;

    // Empty when the capability reply can carry this combination, else why not. A scale of
    // class 1024 or 5120 reports kind "LB" and a no-limit scale "LS" or "LP"; the 5120 reply is a
    // countdown over bytes 1..255 that leaves no room for the other fields; "LP" and message
    // class 3 and the font type share byte 8.
    QString validate() const;

    // The function block of a file: 256 bytes as a scale returns it, or a FUNCTION.USR of 261
    // bytes (command, address, the block, a checksum that must match). Nothing, with the
    // reason in *error, for any other file.
    static std::optional<QByteArray> readFunctionFile(const QString& path, QString* error);
};
