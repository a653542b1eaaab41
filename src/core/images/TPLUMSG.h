#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

// The eight lines of one message of the message-table form of a ".MSG" file, whose value tags
// line n with "<MessageID=n>".
struct TPLUMSG {
    static constexpr int LineCount = 8;

    QByteArrayList lines = QByteArrayList(LineCount);

    // Line n is the text between tag n and tag n + 1 (or the end of the value when tag n + 1 is
    // absent), trimmed; a missing tag n leaves line n empty.
    static TPLUMSG parse(QByteArrayView value);
};
