/*
 * Keeps the progress window's state under FMutex and emits each signal after the lock is released,
 * so a directly connected slot can call the getters without blocking on it.
 */
#include "ProgressModel.h"

ProgressModel::ProgressModel(QObject* parent) : QObject(parent) {}

void ProgressModel::Show()
{
    {
        QMutexLocker lock(&FMutex);
        FState = Running;
        FText.clear();
        FIsError = false;
        FCurrent = 0;
        FTotal = 0;
    }
    emit shown();
    emit countersChanged(0, 0);
}

void ProgressModel::CloseByUser()
{
    {
        QMutexLocker lock(&FMutex);
        FState = Closed;
    }
    emit closed();
}

void ProgressModel::ShowStatus(bool isError, const QString& text)
{
    {
        QMutexLocker lock(&FMutex);
        // Once the window is closed, status texts leave the state and text as they were and emit
        // nothing; only Show reopens it.
        if (FState == Closed)
            return;
        FState = isError ? ErrorShown : Running;
        FText = text;
        FIsError = isError;
    }
    emit statusChanged(isError, text);
}

void ProgressModel::SetTotal(int n)
{
    int total;
    {
        QMutexLocker lock(&FMutex);
        FCurrent = 0;
        // An n of zero or below gives a total of 0, and the current counter restarts at 0 either
        // way.
        FTotal = n > 0 ? n : 0;
        total = FTotal;
    }
    emit countersChanged(0, total);
}

void ProgressModel::SetCurrent(int n)
{
    int total;
    {
        QMutexLocker lock(&FMutex);
        // n is stored as it is, without being limited to the total.
        FCurrent = n;
        total = FTotal;
    }
    emit countersChanged(n, total);
}

ProgressModel::State ProgressModel::state() const
{
    QMutexLocker lock(&FMutex);
    return FState;
}

QString ProgressModel::statusText() const
{
    QMutexLocker lock(&FMutex);
    return FText;
}

bool ProgressModel::statusIsError() const
{
    QMutexLocker lock(&FMutex);
    return FIsError;
}

int ProgressModel::current() const
{
    QMutexLocker lock(&FMutex);
    return FCurrent;
}

int ProgressModel::total() const
{
    QMutexLocker lock(&FMutex);
    return FTotal;
}
