#include "CodePage.h"

#include "TextRules.h"

#include <QList>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

namespace CodePage {

namespace {

QMutex activeMutex;
QByteArray activePage = "windows-1252";

const QList<QByteArray> kDoubleBytePages {
    "gbk", "gb2312", "cp936", "windows-936", "big5", "cp950", "windows-950",
    "shift_jis", "cp932", "windows-932", "euc-kr", "cp949", "windows-949",
};

QString decodeWith(const QByteArray& page, QByteArrayView bytes)
{
    QStringDecoder decoder(page.constData());
    return decoder.decode(bytes);
}

QByteArray encodeWith(const QByteArray& page, QStringView text)
{
    QStringEncoder encoder(page.constData());
    return encoder.encode(text);
}

} // namespace

QByteArray defaultName(bool chineseDefaults)
{
    return chineseDefaults ? QByteArray("GBK") : QByteArray("windows-1252");
}

bool select(const QByteArray& overrideName, bool chineseDefaults)
{
    QByteArray page = TextRules::trimmed(overrideName);
    bool valid = true;
    if (!page.isEmpty() && !QStringDecoder(page.constData()).isValid()) {
        valid = false;
        page.clear();
    }
    if (page.isEmpty())
        page = defaultName(chineseDefaults);
    QMutexLocker lock(&activeMutex);
    activePage = page;
    return valid;
}

QByteArray activeName()
{
    QMutexLocker lock(&activeMutex);
    return activePage;
}

QString toText(QByteArrayView bytes)
{
    return decodeWith(activeName(), bytes);
}

QByteArray fromText(QStringView text)
{
    return encodeWith(activeName(), text);
}

QString gbkToText(QByteArrayView bytes)
{
    return decodeWith("GBK", bytes);
}

QByteArray textToGbk(QStringView text)
{
    return encodeWith("GBK", text);
}

QString decodeFile(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith("UTF-16LE", bytes.sliced(2));
    return toText(bytes);
}

bool isDoubleByte()
{
    return kDoubleBytePages.contains(TextRules::asciiLower(activeName()));
}

bool isLeadByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return isDoubleByte() && byte >= 0x81 && byte <= 0xFE;
}

QByteArray cutBytes(QByteArrayView text, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return {};
    if (text.size() <= maxBytes)
        return text.toByteArray();
    const bool doubleByte = isDoubleByte();
    qsizetype i = 0;
    while (i < maxBytes) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const qsizetype width = (doubleByte && byte >= 0x81 && byte <= 0xFE) ? 2 : 1;
        if (i + width > maxBytes)
            break;
        i += width;
    }
    return text.first(i).toByteArray();
}

} // namespace CodePage
