#pragma once

#include <QString>

// The small progress window of the broadcast: a status line, the current and total packet
// counters and a bar. Called on the thread that runs the workflow.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;

    // An error text (isError) beeps, shows on red and offers OK instead of Cancel; any other text
    // shows normally with Cancel. Ignored once the user has closed the window.
    virtual void ShowStatus(bool isError, const QString& text) = 0;
    // The current counter goes to 0; the total to n (0 when n is below 1), the bar to 0..n.
    virtual void SetTotal(int n) = 0;
    virtual void SetCurrent(int n) = 0;
};
