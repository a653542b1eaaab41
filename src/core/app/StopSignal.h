#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (Ctrl+C) into a call on the event loop's thread, so a program can end
// its work in order: the simulator saves its state, tessra-cli stops its run and lets the scales
// go. After the first signal the default action is back, so a second Ctrl+C ends the program at
// once. One object at a time.
class StopSignal : public QObject
{
public:
    explicit StopSignal(std::function<void()> onSignal, QObject* parent = nullptr);
    ~StopSignal() override;

    // The signal that came (SIGINT, SIGTERM), or 0 while none has.
    int received() const { return FReceived; }

private:
    QSocketNotifier* FNotifier = nullptr;
    int FReceived = 0;
};
