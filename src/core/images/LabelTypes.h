#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The label types a PLU record and the function settings select, each a bit value: "A0" 1,
// "A1" 2, "B0" 4, "B1" 8, "C0" 16, "C1" 32, "D0" 64, "D1" 128, "E0" 3, "E1" 12. The custom
// formats D0 and D1 are label slots 6 and 7.
namespace LabelTypes {

// 0 for a name not in the table; names are compared without regard to case.
int value(QByteArrayView name);
// Empty for a value not in the table.
QByteArray name(int value);

} // namespace LabelTypes
