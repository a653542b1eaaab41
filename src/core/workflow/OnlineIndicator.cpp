/*
 * Checks one scale list row per timer tick for whether its IP address answers an echo, and emits
 * the result as status text. Tick walks rows 1..RowCount in turn. Each check runs as a host
 * lookup, then a probe of the first IPv4 address, then a report. FChecking stops ticks from
 * starting a second check while one is still in flight.
 */
#include "OnlineIndicator.h"

#include "config/CodePage.h"
#include "link/IcmpEchoProbe.h"
#include "scalelist/ScaleListLayout.h"

#include <QHostInfo>

OnlineIndicator::OnlineIndicator(AddressOfRow addressOfRow, EchoProbe* probe, QObject* parent)
    : QObject(parent)
    , FAddressOfRow(std::move(addressOfRow))
    , FProbe(probe ? probe : new IcmpEchoProbe)
{
    FProbe->setParent(this);
    FTimer.setInterval(Interval);
    connect(&FTimer, &QTimer::timeout, this, &OnlineIndicator::Tick);
    connect(FProbe, &EchoProbe::finished, this, &OnlineIndicator::echoed);
}

OnlineIndicator::~OnlineIndicator()
{
    // A pending lookup is aborted so its callback never reaches a destroyed indicator.
    if (FLookupId >= 0)
        QHostInfo::abortHostLookup(FLookupId);
}

void OnlineIndicator::start()
{
    FTimer.start();
}

void OnlineIndicator::stop()
{
    FTimer.stop();
}

void OnlineIndicator::Tick()
{
    if (FChecking)
        return;
    const int row = FNextRow;
    // Advances even when the row is skipped. With 32 rows, row 32 is followed by row 1.
    FNextRow = row % ScaleListLayout::RowCount + 1;
    const QByteArray address = FAddressOfRow ? FAddressOfRow(row) : QByteArray();
    // Rows without a dot (serial addresses, empty rows) are skipped and use up the tick.
    if (!address.contains('.'))
        return;
    FChecking = true;
    FAddress = address;
    FLookupId = QHostInfo::lookupHost(CodePage::toText(address), this, &OnlineIndicator::lookedUp);
}

void OnlineIndicator::lookedUp(const QHostInfo& info)
{
    FLookupId = -1;
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            FProbe->probe(address, EchoTimeoutMs);
            return;
        }
    }
    // A name with no IPv4 address is reported offline without probing.
    report(false);
}

void OnlineIndicator::echoed(const QHostAddress&, bool replied)
{
    // A probe result that arrives while no check is in flight is ignored.
    if (FChecking)
        report(replied);
}

void OnlineIndicator::report(bool online)
{
    FChecking = false;
    emit statusText(CodePage::toText(FAddress) + (online ? QStringLiteral(" online") : QStringLiteral(" offline")));
}
