#pragma once

#include "SaleViews.h"

#include <QString>
#include <QVariant>

// How a value of the sales database reads in a view's cell, an export or a sum.
namespace SaleCellText {

QString format(const QVariant& value, CellFormat format);
// A number in the general form: integers as they are, reals in their shortest form.
QString general(double value);

} // namespace SaleCellText
