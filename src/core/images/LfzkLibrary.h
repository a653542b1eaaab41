#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

class ProgressSink;
class StopToken;
struct ImageSettings;

// LFZK.FNT, the scale's fixed library of double-byte glyphs: the 24 × 24 rows glyphs of the
// LFZK list in list order with the 910-glyph banks of the user font, or under the area "TAIWAN"
// the whole Big5 table without filler. Drawn with [Scale Font] DBCS Name and DBCS Weight.
namespace LfzkLibrary {

inline constexpr char EmptyListKey[] = "sLfzkListEmpty";

// The bytes of LFZK.FNT from the first length characters of list; nothing when stopped.
// Throws ImageBuildError when there is no font engine, or no character to draw (outside "TAIWAN",
// whose library is the whole Big5 table): the list file is missing, empty or unreadable.
std::optional<QByteArray> render(const ImageSettings& settings, const QList<quint16>& list, qsizetype length,
                                 ProgressSink& progress, const StopToken& stop);

// Writes LFZK.FNT into the program folder, always anew. False when stopped: the file that was
// there stays as it was.
bool build(const ImageSettings& settings, const QList<quint16>& list, qsizetype length, ProgressSink& progress,
           const StopToken& stop);

} // namespace LfzkLibrary
