/*
 * Pulls up to eight lines out of one tagged value by looking up each numbered tag in turn.
 */
#include "TPLUMSG.h"

#include "config/TextRules.h"

namespace {

QByteArray tag(int n)
{
    return "<MessageID=" + QByteArray::number(n) + '>';
}

} // namespace

TPLUMSG TPLUMSG::parse(QByteArrayView value)
{
    TPLUMSG message;
    for (int n = 1; n <= LineCount; ++n) {
        const QByteArray open = tag(n);
        const qsizetype start = value.indexOf(open);
        if (start < 0)
            continue;
        const qsizetype textStart = start + open.size();
        const qsizetype end = value.indexOf(tag(n + 1), textStart);
        const QByteArrayView text = end < 0 ? value.sliced(textStart) : value.sliced(textStart, end - textStart);
        message.lines[n - 1] = TextRules::trimmed(text);
    }
    return message;
}
