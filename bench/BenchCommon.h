#pragma once

#include "status/ProgressSink.h"
#include "workflow/Interaction.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

// What the benchmarks share: the median of their rounds, sinks and answers for runs nobody
// watches, and the shop files of the download benchmarks.
namespace BenchCommon {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class QuietProgress : public ProgressSink
{
public:
    void ShowStatus(bool, const QString&) override {}
    void SetTotal(int) override {}
    void SetCurrent(int) override {}
};

class NoQuestions : public Interaction
{
public:
    bool AskYesNo(Kind, const QString&, const QString&) override { return false; }
    void ShowMessage(Kind, const QString&, const QString&) override {}
    void OpenFile(const QString&) override {}
    void CancelPending() override {}
};

// A shop's PLU list as a .TXP: pluCount articles, each pointing at one of messageCount messages.
inline QByteArray shopTxp(int pluCount, int messageCount)
{
    QByteArray text;
    for (int i = 1; i <= pluCount; ++i) {
        text += QByteArray::number(i % 100) + "\tArticle number " + QByteArray::number(i) + '\t' + QByteArray::number(i) + '\t'
            + QByteArray::number(2000000 + i) + "\t7\t" + QByteArray::number(100 + i % 9000) + "\t4\t21\t0.125\t"
            + QByteArray::number(i % 30) + "\t0\t0\t0\t" + QByteArray::number(1 + (i - 1) % messageCount) + "\t0\t0\t64\t0\t0\r\n";
    }
    return text;
}

// The .MSG file of messageCount messages of eight lines, two of them used.
inline QByteArray shopMsg(int messageCount)
{
    QByteArray text;
    for (int m = 1; m <= messageCount; ++m) {
        text += "Ingredients of message " + QByteArray::number(m) + "\r\nwater, salt\r\n";
        for (int line = 2; line < 8; ++line)
            text += "\r\n";
    }
    return text;
}

} // namespace BenchCommon
