#pragma once

#include "workflow/Interaction.h"

class ServiceLog;

// Interaction for the headless service: nobody is there to answer, so nothing ever waits. A
// question is answered No (the answer that changes nothing on the scales or the files) and a
// message is taken as read; both are written, with the answer, to standard error and the day's
// log, so the morning's reader sees what the night asked.
class ServiceInteraction : public Interaction
{
public:
    explicit ServiceInteraction(ServiceLog& log) : FLog(log) {}

    bool AskYesNo(Kind kind, const QString& caption, const QString& text) override;
    void ShowMessage(Kind kind, const QString& caption, const QString& text) override;
    void OpenFile(const QString& path) override;
    void CancelPending() override {}

private:
    ServiceLog& FLog;
};
