#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class SimulatedScale;

// The UDP side of a fleet: many simulated scales, each on an address of its own, all served by
// the event loop of the thread that owns the front end. A scale's socket wakes the loop only
// when a datagram arrives, and a reply held back by the delay waits on a timer, so one scale's
// delay holds back no other scale's reply and an idle fleet costs nothing.
class UdpFleetFrontEnd : public QObject
{
public:
    explicit UdpFleetFrontEnd(QObject* parent = nullptr);
    ~UdpFleetFrontEnd() override;

    // Binds address:port (refused when another socket has it) for scale, which answers
    // connects with the number of the address. forges: whether the scale's failure modes forge
    // datagrams, which then leave from another port of the address, or of forgedFrom when given.
    bool add(SimulatedScale& scale, const QHostAddress& address, quint16 port, QString* error, bool forges = false,
             const QHostAddress& forgedFrom = {});

private:
    struct Member;
    void readPending(Member& member);

    std::vector<std::unique_ptr<Member>> FMembers;
};
