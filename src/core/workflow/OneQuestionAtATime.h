#pragma once

#include "Interaction.h"

#include <mutex>

// The questions and messages of a run's sessions, asked one at a time: a session that has a
// question while another's is shown waits until that one is answered. Files handed over and the
// cancel of waiting questions pass at once.
class OneQuestionAtATime final : public Interaction
{
public:
    explicit OneQuestionAtATime(Interaction& asker) : FAsker(asker) {}

    bool AskYesNo(Kind kind, const QString& caption, const QString& text) override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FAsker.AskYesNo(kind, caption, text);
    }
    void ShowMessage(Kind kind, const QString& caption, const QString& text) override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FAsker.ShowMessage(kind, caption, text);
    }
    void OpenFile(const QString& path) override { FAsker.OpenFile(path); }
    void CancelPending() override { FAsker.CancelPending(); }

private:
    Interaction& FAsker;
    std::mutex FMutex;
};
