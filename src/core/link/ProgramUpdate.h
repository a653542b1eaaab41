#pragma once

#include <QtGlobal>

// Program update mode of a scale (ScaleCommand::ProgramCommand packets): the block address 0
// enters update mode (the scale restarts into its loader, so the PC connects again), 1 leaves it
// (the scale restarts with the new program), any other address is a 256-byte page of the
// firmware image. The first 32 pages hold the loader itself and are never written.
//
// Before entering update mode a scale may need two reads on the control command:
// - the update unlock (control function Firmware): the three bytes UnlockValue (low byte
//   first) and UnlockMode;
// - the service step (control function ReadPage), taken only when the service code is set: a
//   read of page UnlockValue of memory bank ServiceBank.
namespace ProgramUpdate {

constexpr quint16 EnterAddress = 0;
constexpr quint16 LeaveAddress = 1;
constexpr int PageSize = 256;
constexpr quint16 FirstPage = 32;

// The program value sent when entering and leaving update mode and written into the last two
// bytes of the last firmware page.
constexpr quint16 ProgramValue = 0;

constexpr quint16 UnlockValue = 0x5AA5;
constexpr quint8 UnlockMode = 0x01;
constexpr quint8 ServiceBank = 1;

// The fixed part of the service code: (month × 100 + day) XOR year XOR ServiceConstant.
constexpr quint16 ServiceConstant = 0x3C5A;

} // namespace ProgramUpdate
