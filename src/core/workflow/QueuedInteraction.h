#pragma once

#include "Interaction.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <optional>

// Interaction for the desktop program: a question or message from the worker thread becomes a
// signal that the user-interface thread receives queued; the window shows it and calls Answer
// with the request's id, while the worker waits. Asked on the object's own thread (nothing would
// be left to answer it), a question that the signal's receivers do not answer at once is No.
class QueuedInteraction : public QObject, public Interaction
{
    Q_OBJECT
public:
    explicit QueuedInteraction(QObject* parent = nullptr);
    ~QueuedInteraction() override;

    bool AskYesNo(Kind kind, const QString& caption, const QString& text) override;
    void ShowMessage(Kind kind, const QString& caption, const QString& text) override;
    void OpenFile(const QString& path) override;
    // Answers every waiting request No, and every later one at once.
    void CancelPending() override;

    // The answer to request id (Yes or No; for a message, acknowledged); from any thread.
    void Answer(int id, bool yes);

signals:
    // kind is an Interaction::Kind.
    void questionAsked(int id, int kind, const QString& caption, const QString& text);
    void messageShown(int id, int kind, const QString& caption, const QString& text);
    void fileToOpen(const QString& path);

private:
    int newRequest();
    bool waitFor(int id);

    QMutex FMutex;
    QWaitCondition FAnswered;
    QHash<int, std::optional<bool>> FPending;
    int FNextId = 1;
    bool FCancelled = false;
};
