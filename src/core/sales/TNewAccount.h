#pragma once

#include <QByteArray>
#include <QtGlobal>

// The PC's sale record: what one record read from a scale becomes, what the account files and
// the sales database are written from. Date-times are AccountTime values (0: no date).
struct TNewAccount {
    QByteArray ScaleId; // the scale's address text as it stands in the scale list
    qint32 user = 0;
    QByteArray PluName; // bytes of the legacy code page, up to 36
    qint32 lfcode = 0;
    double UnitPrice = 0;
    qint32 WeightUnit = 0; // 0..12
    double TotalPrice = 0;
    double Weight = 0;
    double saletime = 0;
    qint32 rebate = 0;
    double OnlineTime = 0;
    qint32 quantity = 0;
    qint32 Clerk = 0;
    double PackWeight = 0;
    double ErrorWeight = 0;
    qint32 SerialNum = 0;
    double GstRounding = 0;
    qint32 DeptId = 0;
    double SGSTAmount = 0;
    double CGSTAmount = 0;
};
