#pragma once

#include "ImportResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <memory>

class QStringDecoder;
struct ImportControl;

// Reads a PLU text file line by line without holding it whole: lines end in CR LF, LF or a lone
// CR, and a last line without an ending still counts. The bytes are those of the installation's
// code page; a file that starts with a byte-order mark (UTF-8, UTF-16LE, UTF-16BE) is decoded by
// it and handed on in the code page.
class PluTextReader
{
public:
    // Longer lines are not PLU lines (binary data, a file without line ends): the reader stops
    // there instead of gathering them in memory.
    static constexpr qsizetype MaxLineLength = 1 << 20;

    enum class State { Reading, End, Unreadable, LineTooLong, Stopped };

    explicit PluTextReader(const QString& path, ImportControl* control = nullptr);
    ~PluTextReader();
    PluTextReader(const PluTextReader&) = delete;
    PluTextReader& operator=(const PluTextReader&) = delete;

    // False when the file does not exist or cannot be opened; error() says why.
    bool open();
    bool exists() const;

    // The next line without its ending, valid until the next call; false when there is none
    // (state() tells whether the file ended, could not be read, held an overlong line or the
    // reading was asked to stop).
    bool next(QByteArrayView& line);
    // The number of the line next() gave last, from 1.
    qint64 lineNumber() const { return FLineNumber; }
    State state() const { return FState; }
    QString error() const { return FError; }

private:
    // Appends the next block of the file to the buffer; false at the end of the file.
    bool fill();

    QFile FFile;
    ImportControl* FControl;
    std::unique_ptr<QStringDecoder> FDecoder;
    QByteArray FRaw;
    QByteArray FBuffer;
    qsizetype FStart = 0;
    qint64 FLineNumber = 0;
    bool FAtEnd = false;
    bool FFirstBlock = true;
    State FState = State::Reading;
    QString FError;
};

// How the reading went, as the result of a check or conversion that read lines lines: done,
// or the file could not be read, held an overlong line ("sImportLineTooLong") or was stopped.
ImportResult readerResult(const PluTextReader& reader, qint64 lines);
