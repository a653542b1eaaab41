/*
 * Turns each question or message into a numbered pending entry, emits it, and blocks the asking
 * thread until Answer fills the entry or CancelPending sets the cancelled flag. The entry is made
 * before the signal, so an answer given at once still finds it.
 */
#include "QueuedInteraction.h"

#include <QThread>

QueuedInteraction::QueuedInteraction(QObject* parent) : QObject(parent) {}

QueuedInteraction::~QueuedInteraction()
{
    CancelPending();
}

int QueuedInteraction::newRequest()
{
    QMutexLocker lock(&FMutex);
    // After a cancel no entry is made. Ids start at 1, so 0 tells callers that nothing was asked.
    if (FCancelled)
        return 0;
    const int id = FNextId++;
    FPending.insert(id, std::nullopt);
    return id;
}

bool QueuedInteraction::waitFor(int id)
{
    QMutexLocker lock(&FMutex);
    const bool ownThread = QThread::currentThread() == thread();
    // On the object's own thread there is no wait: only an answer the receivers gave during the
    // emit counts.
    while (!FPending.value(id).has_value() && !FCancelled && !ownThread)
        FAnswered.wait(&FMutex);
    // A cancel turns even a recorded Yes into No. Removing the entry makes a later Answer for this
    // id do nothing.
    const bool yes = FPending.value(id).value_or(false) && !FCancelled;
    FPending.remove(id);
    return yes;
}

bool QueuedInteraction::AskYesNo(Kind kind, const QString& caption, const QString& text)
{
    const int id = newRequest();
    if (id == 0)
        return false;
    emit questionAsked(id, static_cast<int>(kind), caption, text);
    return waitFor(id);
}

void QueuedInteraction::ShowMessage(Kind kind, const QString& caption, const QString& text)
{
    const int id = newRequest();
    if (id == 0)
        return;
    emit messageShown(id, static_cast<int>(kind), caption, text);
    waitFor(id);
}

void QueuedInteraction::OpenFile(const QString& path)
{
    emit fileToOpen(path);
}

void QueuedInteraction::CancelPending()
{
    QMutexLocker lock(&FMutex);
    FCancelled = true;
    FAnswered.wakeAll();
}

void QueuedInteraction::Answer(int id, bool yes)
{
    QMutexLocker lock(&FMutex);
    if (!FPending.contains(id))
        return;
    FPending[id] = yes;
    FAnswered.wakeAll();
}
