#pragma once

#include "ScaleConfig.h"

#include <QString>

struct ScaleData;

// A simulated scale's memory between runs, in a directory:
//   memory.txt       "AAAAA HEX512" per block of the memory-map area
//   blocks.txt       "CC AAAAA HEX512" per block of the other write commands
//   program.txt      "AAAAA HEX512" per firmware page written in update mode
//   function.bin     the 256-byte function settings block
//   factory.bin      the 256-byte factory parameter block, once one was written
//   securitylog.bin  the 256-byte security log page
//   sales.bin        the unread sale records, 128 bytes each, oldest first
//   salespage.txt    the page of the ring that holds the first of them (scales read by page)
//   plu.txt          "LFCODE HEX128" per PLU of the PLU area, by PLU number (written only: the
//                    table the full download and the PLU and price updates left)
// A missing file keeps what the scale starts with. Errors name the file and line.
namespace StateDirectory {

bool load(const QString& directory, ScaleData& data, QString* error);
// pluClass says where the PLU area of plu.txt lies.
bool save(const QString& directory, const ScaleData& data, QString* error,
          ScaleConfig::PluClass pluClass = ScaleConfig::PluClass::Plu1024);

} // namespace StateDirectory
