#pragma once

#include "workflow/Interaction.h"

#include <QStringList>

// Answers questions with a preset answer and keeps what a workflow asked, showed and handed over.
class RecordingInteraction : public Interaction
{
public:
    bool AskYesNo(Kind, const QString&, const QString& text) override
    {
        questions.append(text);
        return answer;
    }
    void ShowMessage(Kind, const QString&, const QString& text) override { messages.append(text); }
    void OpenFile(const QString& path) override { openedFiles.append(path); }
    void CancelPending() override { ++cancels; }

    bool answer = false;
    QStringList questions;
    QStringList messages;
    QStringList openedFiles;
    int cancels = 0;
};
