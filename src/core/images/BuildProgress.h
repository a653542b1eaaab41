#pragma once

#include <QString>

#include <functional>

// How a long image build (a font file, the LFZK library) tells the operator what it does: the
// status line, the size of the work and how far it got. A part left empty is not reported.
struct BuildProgress {
    std::function<void(const QString&)> showStatus;
    std::function<void(int)> setTotal;
    std::function<void(int)> setCurrent;

    void status(const QString& text) const
    {
        if (showStatus)
            showStatus(text);
    }
    void total(int count) const
    {
        if (setTotal)
            setTotal(count);
    }
    void current(int position) const
    {
        if (setCurrent)
            setCurrent(position);
    }
};
