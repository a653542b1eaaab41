/*
 * Builds tagged sale values and converts them on demand. Each factory sets the tag and the one
 * matching field, and each conversion switches on that tag. Null, and any case the switch leaves,
 * gives 0 or an empty variant.
 */
#include "SaleValue.h"

#include <cmath>

SaleValue SaleValue::ofInteger(qint64 value)
{
    SaleValue v;
    v.type = Type::Integer;
    v.integer = value;
    return v;
}

SaleValue SaleValue::ofReal(double value)
{
    SaleValue v;
    v.type = Type::Real;
    v.real = value;
    return v;
}

SaleValue SaleValue::ofText(QByteArrayView bytes)
{
    SaleValue v;
    v.type = Type::Text;
    v.text = bytes;
    return v;
}

qint64 SaleValue::toInteger() const
{
    switch (type) {
    case Type::Integer:
        return integer;
    case Type::Real:
        // llround rounds half away from zero. NaN and infinities give 0, so llround never sees
        // them.
        return std::isfinite(real) ? std::llround(real) : 0;
    case Type::Text:
        // Text that is not a whole number, such as "12.5", gives 0.
        return text.toLongLong();
    case Type::Null:
        break;
    }
    return 0;
}

double SaleValue::toDouble() const
{
    switch (type) {
    case Type::Integer:
        return static_cast<double>(integer);
    case Type::Real:
        return real;
    case Type::Text:
        return text.toDouble();
    case Type::Null:
        break;
    }
    return 0;
}

QVariant SaleValue::toVariant() const
{
    switch (type) {
    case Type::Integer:
        // fromValue keeps the variant's type qint64 even for small values.
        return QVariant::fromValue<qint64>(integer);
    case Type::Real:
        return real;
    case Type::Text:
        // toByteArray copies the viewed bytes, so the variant outlives the page they lie in.
        return text.toByteArray();
    case Type::Null:
        break;
    }
    return QVariant();
}
