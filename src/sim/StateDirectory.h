#pragma once

#include <QString>

struct ScaleData;

// A simulated scale's memory between runs, in a directory:
//   memory.txt       "AAAAA HEX512" per block of the memory-map area
//   blocks.txt       "CC AAAAA HEX512" per block of the other write commands
//   program.txt      "AAAAA HEX512" per firmware page written in update mode
//   function.bin     the 256-byte function settings block
//   factory.bin      the 256-byte factory parameter block, once one was written
//   securitylog.bin  the 256-byte security log page
//   sales.bin        the sale records, 128 bytes each, oldest first
// A missing file keeps what the scale starts with. Errors name the file and line.
namespace StateDirectory {

bool load(const QString& directory, ScaleData& data, QString* error);
bool save(const QString& directory, const ScaleData& data, QString* error);

} // namespace StateDirectory
