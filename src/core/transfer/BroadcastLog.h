#pragma once

#include "link/TPBusComm.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// BROADCST.LOG in the work directory: one block of lines per broadcast pass, saying when the run
// started and the pass ended, which images went out and what each listed scale received. The
// log is made anew by the first pass of a run and appended to by the later ones.
namespace BroadcastLog {

constexpr char FileName[] = "BROADCST.LOG";

// The result line of one list entry: "S/N:" and the scale number right-aligned in 15 characters
// (at most its first 8), a TAB, then "OK!" with received/sent, the communication error text, the
// data error text with received/sent, or the not-checked text.
QString resultLine(const TPBusComm::TBroadcastEntry& entry, int sent);

// The lines of one pass: an empty line, the pass counter, the run's start and the pass's end
// time, the broadcast images by file name, then the result of every entry with a scale number.
QStringList passLines(int pass, const QDateTime& runStart, const QDateTime& passEnd, const QStringList& imageFiles,
                      const std::array<TPBusComm::TBroadcastEntry, TPBusComm::BroadcastListSize>& list, int sent);

// Writes the lines (CR LF, legacy code page) to path, anew or at its end. False with the reason
// when the file cannot be written; a log made anew is either complete or left as it was.
bool write(const QString& path, const QStringList& lines, bool fresh, QString* error);

} // namespace BroadcastLog
