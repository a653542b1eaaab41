#include "CodePage.h"

#include "TextRules.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <optional>

namespace CodePage {

namespace {

QMutex activeMutex;
QByteArray activePage = "windows-1252";
// Whether the active page reads ASCII as ASCII, set along with it: a text of ASCII alone (most
// names, prices and times in a view) is then converted without taking the lock.
std::atomic<bool> activeKeepsAscii { true };

const QList<QByteArray> kDoubleBytePages {
    "gbk", "gb2312", "cp936", "windows-936", "big5", "cp950", "windows-950",
    "shift_jis", "cp932", "windows-932", "euc-kr", "cp949", "windows-949",
};

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether the page reads the bytes 0x00..0x7F as ASCII, as every page a shop's files come in
// does (an EBCDIC page would not): texts of those bytes alone then need no converter. Asked once
// per page.
bool keepsAscii(const QByteArray& page)
{
    static QMutex mutex;
    static QHash<QByteArray, bool> known;
    QMutexLocker lock(&mutex);
    const auto found = known.constFind(page);
    if (found != known.constEnd())
        return *found;
    QByteArray ascii(0x80, '\0');
    for (int i = 0; i < ascii.size(); ++i)
        ascii[i] = static_cast<char>(i);
    QStringDecoder decoder(page.constData());
    const QString decoded = decoder.decode(ascii);
    const bool keeps = decoder.isValid() && !decoder.hasError() && decoded == QString::fromLatin1(ascii);
    known.insert(page, keeps);
    return keeps;
}

// Opening a converter by name costs more than converting a name or a price: each thread keeps
// the one of the page it used last.
QString decodeWith(const QByteArray& page, QByteArrayView bytes)
{
    if (isAscii(bytes) && keepsAscii(page))
        return QString::fromLatin1(bytes);
    thread_local QByteArray decoderPage;
    thread_local std::optional<QStringDecoder> decoder;
    if (!decoder || decoderPage != page) {
        decoder.emplace(page.constData());
        decoderPage = page;
    }
    decoder->resetState();
    return decoder->decode(bytes);
}

QByteArray encodeWith(const QByteArray& page, QStringView text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii && keepsAscii(page))
        return text.toLatin1();
    thread_local QByteArray encoderPage;
    thread_local std::optional<QStringEncoder> encoder;
    if (!encoder || encoderPage != page) {
        encoder.emplace(page.constData());
        encoderPage = page;
    }
    encoder->resetState();
    return encoder->encode(text);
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
    const bool keeps = keepsAscii(page);
    QMutexLocker lock(&activeMutex);
    activePage = page;
    activeKeepsAscii = keeps;
    return valid;
}

QByteArray activeName()
{
    QMutexLocker lock(&activeMutex);
    return activePage;
}

QString toText(QByteArrayView bytes)
{
    if (activeKeepsAscii.load(std::memory_order_relaxed) && isAscii(bytes))
        return QString::fromLatin1(bytes);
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
