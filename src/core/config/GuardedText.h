#pragma once

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>

// A text of the settings record that one thread writes while others read it (the scale model
// that each capability read on the worker thread replaces). Copies take the value only.
class GuardedText
{
public:
    GuardedText(const char* initial = "") : FValue(initial) {}
    GuardedText(const GuardedText& other) : FValue(other.get()) {}
    GuardedText& operator=(const GuardedText& other)
    {
        if (this != &other)
            set(other.get());
        return *this;
    }

    QByteArray get() const
    {
        QMutexLocker lock(&FMutex);
        return FValue;
    }
    void set(const QByteArray& value)
    {
        QMutexLocker lock(&FMutex);
        FValue = value;
    }

private:
    mutable QMutex FMutex;
    QByteArray FValue;
};
