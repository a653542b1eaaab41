#pragma once

#include "SaleValue.h"
#include "SaleViews.h"

#include <QString>
#include <QVariant>

// How a value of the sales database reads in a view's cell, an export or a sum.
namespace SaleCellText {

QString format(SaleValue value, CellFormat format);
// A variant as the reader gives it: qint64, double, the bytes of a text, or null.
QString format(const QVariant& value, CellFormat format);
// A number in the general form: integers as they are, reals in their shortest form.
QString general(double value);

} // namespace SaleCellText
