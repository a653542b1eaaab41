#pragma once

#include "scalelist/ScaleRow.h"

#include <QDate>
#include <QtGlobal>

// The service code: a number that changes every day, (month × 100 + day) XOR year XOR a fixed
// constant. An installer who writes today's code into the department cell of scale-list row 32
// makes the program update and the factory transfer take the service step before a scale
// enters update mode.
namespace ServiceCode {

constexpr int Row = 32;

quint16 of(QDate date);
// Whether the department cell of row 32 holds the code of that date.
bool isSet(const ScaleListSnapshot& list, QDate date);

} // namespace ServiceCode
