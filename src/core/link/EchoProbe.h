#pragma once

#include <QHostAddress>
#include <QObject>

// One ICMP echo ("ping") at a time, without blocking: probe() returns at once and finished
// follows within the time-out, on the probe's thread. A probe started while one is pending ends
// the pending one as not replied.
class EchoProbe : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void probe(const QHostAddress& address, int timeoutMs) = 0;

signals:
    void finished(const QHostAddress& address, bool replied);
};
