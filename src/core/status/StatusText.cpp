/*
 * Formats counters and date stamps, and keeps a flat list of lines in which only the last one is
 * replaced. RunText also calls splitLines, so both break texts the same way. fileText joins the
 * lines with CR LF.
 */
#include "StatusText.h"

QString StatusText::dateTimeText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString StatusText::countText(const QString& text, int n, int total)
{
    if (total < 1)
        return QStringLiteral("%1(%2)").arg(text).arg(n);
    return QStringLiteral("%1(%2/%3)").arg(text).arg(n).arg(total);
}

QStringList StatusText::splitLines(const QString& text)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        parts.append(text.mid(start, i - start));
        // A CR directly followed by LF is one break: "a\r\nb" gives "a", "b", while "a\n\rb" gives
        // "a", "", "b".
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // The text after the last break is always added, so an empty text gives one empty line, and a
    // text ending in a break ends with an empty line.
    parts.append(text.mid(start));
    return parts;
}

QStringList StatusText::AddLine(const QString& text)
{
    const QStringList added = splitLines(text);
    FLines += added;
    return added;
}

bool StatusText::ShowCount(const QString& text, int n, int total)
{
    // A counter is one line: a line break inside the name would leave a stale part behind.
    const QString line = splitLines(countText(text, n, total)).join(QLatin1Char(' '));
    // With no lines yet, even a count above 1 is appended.
    if (n < 2 || FLines.isEmpty()) {
        FLines.append(line);
        return false;
    }
    FLines.last() = line;
    return true;
}

QStringList StatusText::AddRunFooter(const QString& text, const QDateTime& now)
{
    const QString stars(RuleWidth, QLatin1Char('*'));
    // Two empty lines lead the footer, then the text and time (several lines if the text holds
    // breaks), then two rules of RuleWidth stars.
    QStringList added { QString(), QString() };
    added += splitLines(text + QLatin1Char(' ') + dateTimeText(now));
    added << stars << stars;
    FLines += added;
    return added;
}

QString StatusText::fileText() const
{
    QString text;
    for (const QString& line : FLines)
        text += line + QStringLiteral("\r\n");
    return text;
}
