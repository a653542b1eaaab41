#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The running text of the transfer status window as lines. Every line is final once another
// follows it: only the last line can still change (ShowCount replaces it).
class StatusText
{
public:
    static constexpr int RuleWidth = 58;

    // The date and time as the status text and the logs write them: "yyyy-MM-dd HH:mm:ss".
    static QString dateTimeText(const QDateTime& moment);
    // "text(n)" when total is below 1, else "text(n/total)".
    static QString countText(const QString& text, int n, int total);
    // The parts of a text between its line breaks (CR LF, LF or a lone CR); at least one part.
    static QStringList splitLines(const QString& text);

    void Clear() { FLines.clear(); }
    // Returns the lines added.
    QStringList AddLine(const QString& text);
    // Returns true when the last line was replaced, false when a line was appended.
    bool ShowCount(const QString& text, int n, int total);
    QStringList AddRunFooter(const QString& text, const QDateTime& now);

    const QStringList& lines() const { return FLines; }
    // The lines, each followed by CR LF, as a file holds them.
    QString fileText() const;

private:
    QStringList FLines;
};
