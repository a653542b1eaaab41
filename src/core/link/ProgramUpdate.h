#pragma once

#include <QtGlobal>

// Program update mode of a scale (ScaleCommand::ProgramCommand packets): the block address 0
// enters update mode (the scale restarts into its loader, so the PC connects again), 1 leaves it
// (the scale restarts with the new program), any other address is a 256-byte page of the
// firmware image. The first 32 pages hold the loader itself and are never written.
namespace ProgramUpdate {

constexpr quint16 EnterAddress = 0;
constexpr quint16 LeaveAddress = 1;
constexpr int PageSize = 256;
constexpr quint16 FirstPage = 32;

} // namespace ProgramUpdate
