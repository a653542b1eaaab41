#pragma once

#include <QObject>

class QSocketNotifier;

// Quits the application's event loop on SIGTERM and SIGINT, so state is saved on the way out.
class QuitOnSignal : public QObject
{
public:
    explicit QuitOnSignal(QObject* parent = nullptr);
    ~QuitOnSignal() override;

private:
    QSocketNotifier* FNotifier = nullptr;
};
