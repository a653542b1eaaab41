#include "UpdateNotice.h"

#ifdef TESSRA_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

namespace {

class PlatformNotice final : public UpdateNotice
{
public:
    void announce() override
    {
#ifdef TESSRA_HAVE_DBUS
        // Without an address there is no session bus to reach; asking for one then would start
        // a bus daemon of its own (autolaunch), which would outlive the program.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        bus.send(QDBusMessage::createSignal(QStringLiteral("/org/tessra"), QStringLiteral("org.tessra.Tessra"), QStringLiteral("TessraUpdated")));
#endif
    }
};

} // namespace

std::shared_ptr<UpdateNotice> UpdateNotice::platform()
{
    return std::make_shared<PlatformNotice>();
}
