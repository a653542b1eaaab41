/*
 * All reads go the same way. read checks the kind and size of the file, on the opened descriptor
 * on Unix or through QFileInfo elsewhere. readBounded then takes its bytes in chunks up to the
 * limit. decodeText turns text that starts with a byte-order mark into code-page bytes and refuses
 * any text holding a NUL byte. readText chains read and decodeText. A Problem is filled only when
 * the caller passes one; every failure returns nullopt either way.
 */
#include "FileRead.h"

#include "CodePage.h"
#include "LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileRead {

namespace {

// With a null problem the reason is dropped; the caller still sees nullopt.
void set(Problem* problem, const char* key, const QString& detail = {}, qint64 line = 0)
{
    if (problem)
        *problem = Problem { QByteArray(key), line, detail };
}

QString limitText(qint64 limit)
{
    return QStringLiteral("%1 bytes").arg(limit);
}

// Reads the open file to its end in chunks, so memory follows what the file holds; a file that
// grows past the limit meanwhile is refused, never read without end.
std::optional<QByteArray> readBounded(QFile& file, qint64 expectedSize, qint64 limit, Problem* problem)
{
    constexpr qint64 Chunk = 64 * 1024;
    QByteArray bytes;
    // Reserving min(expectedSize, limit) keeps a stated size above the limit from reserving more
    // than the limit.
    bytes.reserve(std::min(expectedSize, limit));
    char buffer[Chunk];
    for (;;) {
        const qint64 read = file.read(buffer, Chunk);
        if (read < 0) {
            set(problem, OpenErrorKey, file.errorString());
            return std::nullopt;
        }
        if (read == 0)
            return bytes;
        // Checked before appending, so bytes never grows past limit. Example: with limit 16 MiB, a
        // file that grows from 15.99 MiB during the read is refused at the chunk that would cross
        // 16 MiB.
        if (bytes.size() + read > limit) {
            set(problem, TooLargeKey, limitText(limit));
            return std::nullopt;
        }
        bytes.append(buffer, read);
    }
}

#ifdef Q_OS_UNIX
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    // Anything else that is not a regular file is called a device. When fstat fails, the zeroed
    // mode also ends here.
    return QStringLiteral("a device");
}

// Opens without waiting (a FIFO nobody writes would block a plain open) and looks at what was
// opened, not at the name.
std::optional<QByteArray> readOpened(const QString& path, qint64 limit, Problem* problem)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK lets the open of a FIFO with no writer return at once instead of waiting.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        set(problem, error == ENOENT || error == ENOTDIR ? MissingKey : OpenErrorKey, QString::fromLocal8Bit(std::strerror(error)));
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        set(problem, NotRegularKey, kindOf(info.st_mode));
        ::close(fd);
        return std::nullopt;
    }
    if (info.st_size > limit) {
        set(problem, TooLargeKey, limitText(limit));
        ::close(fd);
        return std::nullopt;
    }
    // The descriptor is now known to be a regular file; the non-blocking flag is cleared before
    // QFile reads it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    QFile file;
    // With AutoCloseHandle the QFile closes fd when it is destroyed; only a failed open needs the
    // close by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        set(problem, OpenErrorKey, file.errorString());
        ::close(fd);
        return std::nullopt;
    }
    return readBounded(file, info.st_size, limit, problem);
}
#else
// The kind and size come from QFileInfo on the path, before the file is opened.
std::optional<QByteArray> readOpened(const QString& path, qint64 limit, Problem* problem)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        set(problem, MissingKey);
        return std::nullopt;
    }
    if (!info.isFile()) {
        set(problem, NotRegularKey, info.isDir() ? QStringLiteral("a folder") : QStringLiteral("a device"));
        return std::nullopt;
    }
    if (info.size() > limit) {
        set(problem, TooLargeKey, limitText(limit));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        set(problem, OpenErrorKey, file.errorString());
        return std::nullopt;
    }
    return readBounded(file, info.size(), limit, problem);
}
#endif

// The line of the byte at offset: lines end in CR LF, LF or a lone CR.
qint64 lineOf(QByteArrayView text, qsizetype offset)
{
    qint64 line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// Text saved as UTF-16 without a mark: in its first bytes, most pairs have a zero byte on the
// same side (the high byte of Latin characters).
bool looksLikeUtf16(QByteArrayView bytes)
{
    // At most 512 bytes, that is 256 pairs. Example: "A\0B\0" gives 2 pairs with zeroHigh 2, and
    // 2*2 >= 2 is true.
    const qsizetype pairs = std::min<qsizetype>(bytes.size(), 512) / 2;
    if (pairs == 0)
        return false;
    qsizetype zeroHigh = 0;
    qsizetype zeroLow = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        const bool first = bytes[2 * i] == '\0';
        const bool second = bytes[2 * i + 1] == '\0';
        zeroHigh += !first && second;
        zeroLow += first && !second;
    }
    // Pairs with both bytes zero, or neither, count for no side; half or more pairs with a zero on
    // one side mean UTF-16.
    return std::max(zeroHigh, zeroLow) * 2 >= pairs;
}

QString decodeUtf16(QByteArrayView bytes, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

QString Problem::message(const QString& path) const
{
    QString text = QDir::toNativeSeparators(path);
    if (line > 0)
        text += QLatin1Char(':') + QString::number(line);
    text += QStringLiteral(": ") + GetLangText(key);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

std::optional<QByteArray> read(const QString& path, qint64 limit, Problem* problem)
{
    return readOpened(path, limit, problem);
}

std::optional<QByteArray> decodeText(QByteArrayView bytes, Problem* problem)
{
    QByteArray text;
    // Kept so that a marked file with a NUL is never called UTF-16 without a mark.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = CodePage::fromText(QString::fromUtf8(bytes.sliced(3)));
    else if (bytes.startsWith("\xFF\xFE"))
        text = CodePage::fromText(decodeUtf16(bytes.sliced(2), QStringDecoder::Utf16LE));
    else if (bytes.startsWith("\xFE\xFF"))
        text = CodePage::fromText(decodeUtf16(bytes.sliced(2), QStringDecoder::Utf16BE));
    else
        text = bytes.toByteArray();
    // The NUL check and its line number work on the decoded text. A file whose UTF-16 mark was
    // decoded passes unless its text itself holds U+0000.
    const qsizetype nul = text.indexOf('\0');
    if (nul < 0)
        return text;
    // The UTF-16 guess looks at the raw bytes, since unmarked bytes are not decoded.
    if (!marked && looksLikeUtf16(bytes))
        set(problem, Utf16WithoutMarkKey, {}, lineOf(text, nul));
    else
        set(problem, NulByteKey, {}, lineOf(text, nul));
    return std::nullopt;
}

std::optional<QByteArray> readText(const QString& path, qint64 limit, Problem* problem)
{
    const std::optional<QByteArray> bytes = read(path, limit, problem);
    if (!bytes)
        return std::nullopt;
    return decodeText(*bytes, problem);
}

} // namespace FileRead
