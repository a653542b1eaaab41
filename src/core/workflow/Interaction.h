#pragma once

#include <QString>

// The questions and messages a workflow needs in the middle of a run, and the files it hands to
// the user. The desktop program asks on the user-interface thread while the worker waits
// (QueuedInteraction); tessra-cli answers from --yes / --no or asks on the terminal.
class Interaction
{
public:
    enum class Kind { Information, Warning, Error };

    virtual ~Interaction() = default;

    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(Kind kind, const QString& caption, const QString& text) = 0;
    // A message box; returns once it is acknowledged.
    virtual void ShowMessage(Kind kind, const QString& caption, const QString& text) = 0;
    // A file the run wrote (a test report, a log): opened with the desktop's viewer, or its path
    // printed. Does not wait.
    virtual void OpenFile(const QString& path) = 0;
    // The run is being torn down: a question still waiting is answered No, a message is taken
    // as acknowledged.
    virtual void CancelPending() = 0;
};
