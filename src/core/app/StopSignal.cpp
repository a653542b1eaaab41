/*
 * Uses a self-pipe. The handler writes the signal number as one byte into a socket pair. A
 * QSocketNotifier on the other end reads it on the event loop's thread, stores it in FReceived and
 * then calls the callback. The pair lives in a file-level array shared by every object. On other
 * platforms the constructor does nothing, so the callback is never called.
 */
#include "StopSignal.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = { -1, -1 };

void restoreDefaultActions()
{
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
}

// Only async-signal-safe calls here: the handler wakes the event loop through the pipe.
void onSignal(int number)
{
    restoreDefaultActions();
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

StopSignal::StopSignal(std::function<void()> onSignalCall, QObject* parent) : QObject(parent)
{
    // If the socket pair cannot be made, no notifier or handler is installed and both signals keep
    // their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    FNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this, call = std::move(onSignalCall)] {
        char byte = 0;
        if (::read(signalPipe[0], &byte, 1) == 1)
            FReceived = static_cast<unsigned char>(byte);
        call();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

StopSignal::~StopSignal()
{
    // Default actions come back before the pipe is closed, so a late signal is not written to a
    // closed descriptor.
    restoreDefaultActions();
    delete FNotifier;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}
#else
StopSignal::StopSignal(std::function<void()>, QObject* parent) : QObject(parent) {}
StopSignal::~StopSignal() = default;
#endif
