#pragma once

#include <QtGlobal>

#include <optional>

class TPBusComm;

// Reads the firmware number on an open session: command 0x0E, address 16, request FF 0F 00;
// the number is reply data byte 16 * 256 + byte 17. Nothing when the read fails (the caller
// then takes the scale as older than 5472, the first firmware with its own label commands).
std::optional<int> ReadFirmwareNumber(TPBusComm& link);
