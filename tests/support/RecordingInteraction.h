#pragma once

#include "workflow/Interaction.h"

#include <QStringList>

#include <functional>

// Answers questions with a preset answer (or one chosen by the question's text) and keeps what a
// workflow asked, showed and handed over.
class RecordingInteraction : public Interaction
{
public:
    bool AskYesNo(Kind, const QString&, const QString& text) override
    {
        questions.append(text);
        return answerFor ? answerFor(text) : answer;
    }
    void ShowMessage(Kind, const QString&, const QString& text) override { messages.append(text); }
    void OpenFile(const QString& path) override { openedFiles.append(path); }
    void CancelPending() override { ++cancels; }

    bool answer = false;
    // When set, answers each question instead of answer.
    std::function<bool(const QString& text)> answerFor;
    QStringList questions;
    QStringList messages;
    QStringList openedFiles;
    int cancels = 0;
};
