#pragma once

#include <QByteArrayView>
#include <QList>
#include <QVariant>

// A value of the sales database as stored, read where it lies: a text points at bytes held
// elsewhere (a page of rows, a variant) and is valid only as long as they are.
struct SaleValue {
    enum class Type : quint8 { Null, Integer, Real, Text };

    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text; // bytes of the legacy code page

    static SaleValue ofInteger(qint64 value);
    static SaleValue ofReal(double value);
    static SaleValue ofText(QByteArrayView bytes);

    bool isNull() const { return type == Type::Null; }
    bool isNumber() const { return type == Type::Integer || type == Type::Real; }
    qint64 toInteger() const;
    double toDouble() const;
    // As the views' variants hold it: qint64, double, QByteArray or null.
    QVariant toVariant() const;
};

// A result row as variants, in the order of the statement's columns.
using SaleRow = QList<QVariant>;
