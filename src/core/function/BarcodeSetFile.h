#pragma once

#include "ExtendedBarcodes.h"

#include <QList>
#include <QString>

#include <optional>

// "BarcodeSet.db" in the program folder: the extended custom barcodes as one SQLite table,
//
//   BarcodeSet(BarcordNo INTEGER PRIMARY KEY,   -- 101..110
//              BarcodeKind INTEGER NOT NULL,     -- the barcode's length: 8, 9, 10, 13, 18 or 26
//              barcodeFormat TEXT NOT NULL,      -- the format, UTF-8; '' when not in use
//              QtyWeightoff INTEGER NOT NULL)    -- decimal shift of the weight/quantity field
//
// Formats are kept as text so other programs can read them; in the program they are bytes of
// the installation's code page (the euro sign is the byte 0x80 in GBK and windows-1252 alike).
namespace BarcodeSetFile {

inline constexpr char FileName[] = "BarcodeSet.db";

// The file in a program folder (an existing one matched without regard to case).
QString path(const QString& programFolder);

// The ten records: the file's, completed to 101..110. A missing file, or one without the table,
// gives ten empty records. Nothing, with the reason in *error, when the file cannot be read (not
// a regular file, not a database, a value of the wrong type).
std::optional<QList<ExtendedBarcodeRecord>> load(const QString& path, QString* error);

// Replaces the table's records by these in one transaction, creating the file and the table
// when missing; false with the reason in *error, and the file as it was, when that fails.
bool save(const QString& path, const QList<ExtendedBarcodeRecord>& records, QString* error);

} // namespace BarcodeSetFile
