#pragma once

#include "status/ProgressSink.h"

#include <QList>
#include <QStringList>

#include <functional>

// Keeps what a build shows in the progress window; onCurrent lets a test act at a given count
// (raise the stop flag, say).
class RecordingProgressSink : public ProgressSink
{
public:
    void ShowStatus(bool isError, const QString& text) override { statuses.append(isError ? QStringLiteral("error: ") + text : text); }
    void SetTotal(int n) override { totals.append(n); }
    void SetCurrent(int n) override
    {
        currents.append(n);
        if (onCurrent)
            onCurrent(n);
    }

    QStringList statuses;
    QList<int> totals;
    QList<int> currents;
    std::function<void(int)> onCurrent;
};
