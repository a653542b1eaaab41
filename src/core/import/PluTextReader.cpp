/*
 * Streams a PLU text file through a growing byte buffer instead of loading it whole. fill() reads
 * fixed-size blocks and appends them to FBuffer. When the first block starts with a byte-order
 * mark, fill() also decodes each block into the code page before appending it. next() finds the
 * next line end after FStart, drops consumed bytes before each refill, and returns the line as a
 * view into the buffer. FAtEnd records that no more blocks will come, and FState records why
 * reading stopped, which readerResult turns into an ImportResult. open() must come before next(),
 * and each view lasts only until the following call, because a refill moves the buffer.
 */
#include "PluTextReader.h"

#include "ImportControl.h"

#include "config/CodePage.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cstring>

namespace {

// Bytes read per fill; open() reserves room for two blocks up front.
constexpr qint64 kBlockSize = 256 * 1024;

// The decoder a byte-order mark at the start of a file asks for, and the mark's length.
std::unique_ptr<QStringDecoder> decoderFor(QByteArrayView start, qsizetype& markLength)
{
    struct Mark {
        const char* bytes;
        qsizetype length;
        QStringConverter::Encoding encoding;
    };
    // None of these marks is a prefix of another, so the order of the table does not matter.
    const Mark marks[] = {
        { "\xEF\xBB\xBF", 3, QStringConverter::Utf8 },
        { "\xFF\xFE", 2, QStringConverter::Utf16LE },
        { "\xFE\xFF", 2, QStringConverter::Utf16BE },
    };
    for (const Mark& mark : marks) {
        if (start.startsWith(QByteArrayView(mark.bytes, mark.length))) {
            markLength = mark.length;
            return std::make_unique<QStringDecoder>(mark.encoding);
        }
    }
    // Without a mark the bytes pass through unchanged and are taken to be in the code page.
    markLength = 0;
    return nullptr;
}

} // namespace

PluTextReader::PluTextReader(const QString& path, ImportControl* control)
    : FFile(path)
    , FControl(control)
{
}

PluTextReader::~PluTextReader() = default;

bool PluTextReader::exists() const
{
    // A directory or other non-file at the path counts as not existing.
    return QFileInfo(FFile.fileName()).isFile();
}

bool PluTextReader::open()
{
    if (!FFile.open(QIODevice::ReadOnly)) {
        FState = State::Unreadable;
        FError = FFile.errorString();
        return false;
    }
    if (FControl)
        FControl->bytesTotal = FFile.size();
    FBuffer.reserve(kBlockSize * 2);
    return true;
}

bool PluTextReader::fill()
{
    // A stop request is checked once per block, so reading halts at most one block after the
    // request. The Stopped state makes next() return false.
    if (FControl && FControl->stopRequested()) {
        FState = State::Stopped;
        return false;
    }
    FRaw.resize(kBlockSize);
    const qint64 read = FFile.read(FRaw.data(), kBlockSize);
    if (read < 0) {
        FState = State::Unreadable;
        FError = FFile.errorString();
        return false;
    }
    // Zero bytes means end of file; the state stays Reading and next() then sets FAtEnd.
    if (read == 0)
        return false;
    FRaw.resize(read);
    if (FControl)
        FControl->bytesRead += read;
    QByteArrayView block = FRaw;
    // The mark is looked for only in the first block, and it is cut off so it never reaches the
    // first line.
    if (FFirstBlock) {
        FFirstBlock = false;
        qsizetype markLength = 0;
        FDecoder = decoderFor(block, markLength);
        block = block.sliced(markLength);
    }
    // The decoder keeps its state between calls, so a multi-byte character split across two blocks
    // is completed by the next decode.
    if (FDecoder)
        FBuffer += CodePage::fromText(QString(FDecoder->decode(block)));
    else
        FBuffer.append(block.data(), block.size());
    return true;
}

bool PluTextReader::next(QByteArrayView& line)
{
    if (FState != State::Reading)
        return false;
    for (;;) {
        const char* data = FBuffer.constData();
        const qsizetype size = FBuffer.size();
        const char* begin = data + FStart;
        const char* end = data + size;
        // Finds the first LF, then the first CR before it; the earlier of the two ends the line,
        // so CR LF, LF and a lone CR all end lines.
        const char* lineFeed = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
        const char* searchEnd = lineFeed ? lineFeed : end;
        const char* carriageReturn = static_cast<const char*>(std::memchr(begin, '\r', searchEnd - begin));
        const char* lineEnd = carriageReturn ? carriageReturn : lineFeed;
        // A CR at the end of the buffer may be the first half of CR LF.
        const bool undecided = lineEnd && lineEnd + 1 == end && *lineEnd == '\r' && !FAtEnd;
        if (lineEnd && !undecided) {
            // The limit also applies when a line end was found. The line number is advanced so the
            // failure names the long line.
            if (lineEnd - begin > MaxLineLength) {
                FState = State::LineTooLong;
                ++FLineNumber;
                return false;
            }
            line = QByteArrayView(begin, lineEnd - begin);
            qsizetype skip = 1;
            // A CR directly followed by LF is consumed as one ending. Because an undecided CR
            // waits for more data, the LF is in the buffer here unless the file has ended.
            if (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n')
                skip = 2;
            FStart = (lineEnd - data) + skip;
            ++FLineNumber;
            return true;
        }
        // At the end of the file, leftover bytes without an ending form the last line; "a\nb"
        // gives "a" and then "b".
        if (FAtEnd) {
            if (FStart < size) {
                line = QByteArrayView(begin, end - begin);
                FStart = size;
                ++FLineNumber;
                return true;
            }
            FState = State::End;
            return false;
        }
        // No line end has been found yet. More than MaxLineLength pending bytes already exceeds
        // the limit, so reading stops before another block is gathered.
        if (size - FStart > MaxLineLength) {
            FState = State::LineTooLong;
            ++FLineNumber;
            return false;
        }
        // Consumed bytes are dropped before the refill, which invalidates any view handed out
        // earlier.
        FBuffer.remove(0, FStart);
        FStart = 0;
        if (!fill()) {
            // A stop or read error keeps the state fill() set; only a plain end of file goes on to
            // emit the last line.
            if (FState != State::Reading)
                return false;
            FAtEnd = true;
            if (FDecoder)
                FBuffer += CodePage::fromText(QString(FDecoder->decode(QByteArrayView())));
        }
    }
}

ImportResult readerResult(const PluTextReader& reader, qint64 lines)
{
    ImportResult result;
    result.lines = lines;
    switch (reader.state()) {
    // Reading and End both leave the result's default status.
    case PluTextReader::State::Reading:
    case PluTextReader::State::End:
        break;
    case PluTextReader::State::Unreadable:
        result.status = ImportResult::Status::Unreadable;
        result.error = reader.error();
        break;
    case PluTextReader::State::LineTooLong:
        result.status = ImportResult::Status::Failed;
        // The number is the overlong line's own, since next() advanced it before stopping.
        result.failure = ImportFailure { reader.lineNumber(), std::nullopt, "sImportLineTooLong", {},
                                         { QString::number(PluTextReader::MaxLineLength) } };
        break;
    case PluTextReader::State::Stopped:
        result.status = ImportResult::Status::Stopped;
        break;
    }
    return result;
}
