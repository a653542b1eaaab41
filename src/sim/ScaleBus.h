#pragma once

#include "SimulatedScale.h"

#include <QByteArrayView>
#include <QList>

// The simulated scales that share one serial line. Every frame on the line reaches each of them;
// each answers only what is addressed to it, so only the connected scale replies in a session and
// every scale named in a broadcast counts its packets. A connect naming one scale ends the
// session of every other: they all hear it.
class ScaleBus
{
public:
    void add(qint32 serialNo, SimulatedScale& scale);
    int size() const { return static_cast<int>(FMembers.size()); }

    // The replies to one received packet, in the order the scales were added.
    QList<SimulatedScale::Outcome> process(QByteArrayView packet);

private:
    struct Member {
        qint32 serialNo;
        SimulatedScale* scale;
    };
    QList<Member> FMembers;
};
