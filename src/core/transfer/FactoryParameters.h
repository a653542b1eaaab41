#pragma once

#include <QByteArray>
#include <QString>

// The factory parameter block and the firmware of the factory transfer, from "facconfig.ini" in
// the program folder, section "factory":
//   IsDownkDownProg   1/0: also write firmware after the parameters (default 1)
//   binFilePath       the firmware file (blanks trimmed); used only with IsDownkDownProg
//   byte[1  ] .. byte[255]   the values of parameter bytes 1 to 255 (default 0; the low byte counts)
// A missing file gives every parameter byte 0, firmware on and no firmware file.
struct FactoryParameters {
    inline static constexpr char FileName[] = "facconfig.ini";
    inline static constexpr char Section[] = "factory";
    static constexpr int BlockSize = 256;
    static constexpr quint8 Marker = 0xA6; // byte 0 of every factory parameter block

    // 256 bytes: Marker, then parameter bytes 1 to 255.
    QByteArray block;
    bool writeFirmware = true;
    QString firmwarePath; // as written in the file; empty: no firmware
    // False when facconfig.ini exists but cannot be read as settings; error says why.
    bool readable = true;
    QString error;

    // The key of parameter byte k: "byte[", k left-aligned in three characters, "]" ("byte[7  ]").
    static QByteArray keyOf(int k);
    static FactoryParameters read(const QString& programFolder);
};
