#pragma once

#include <QString>

struct ImageSettings;

// The message-table form of a ".MSG" file (an INI file with section "MessageTable" mapping a PLU
// number to its tagged message) turned into the standard form the images are built from.
namespace MessageTable {

// True when the ".MSG" file holds the line "[MessageTable]".
bool isTableForm(const QString& msgPath);

// When both files exist, the PLU file is a ".TXP" file and the ".MSG" file is in the table form:
// gives each PLU with a table entry the message numbered after its line, writes those messages
// as eight-line groups over the ".MSG" file and the renumbered PLU lines over the ".TXP" file.
// A PLU without an entry gets message number 0. Nothing is written when no entry was placed.
// Returns true when the files were rewritten.
bool convert(const QString& msgPath, const QString& txpPath, const ImageSettings& settings);

} // namespace MessageTable
