#pragma once

#include <QtGlobal>

#include <optional>

class TPBusComm;

// Scales with firmware from this number on take label formats with their own command bytes.
constexpr int LabelCommandsFirmware = 5472;

// Reads the firmware number on an open session: command 0x0E, address 16, request FF 0F 00;
// the number is reply data byte 16 * 256 + byte 17. Nothing when the read fails (the caller
// then takes the scale as older than LabelCommandsFirmware).
std::optional<int> ReadFirmwareNumber(TPBusComm& link);
