#pragma once

#include "config/FileRead.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A file an image is built from, read once: the build uses these very bytes, and the stamp says
// which version of the file they are, so a build can be told apart from one of other inputs.
class InputFile
{
public:
    // What identifies one version of a file: its name, whether it could be read, its size, its
    // modification time and a digest of its bytes. The digest catches a file rewritten with the
    // same size within the file system's time resolution; the time makes a touched file count as
    // new even with the same bytes.
    struct Stamp {
        QString path;
        QByteArray problem; // the language key of a file that could not be read (missing: "sFileNotExist")
        qint64 size = -1;
        qint64 modified = 0; // milliseconds since the epoch
        size_t digest = 0;

        bool operator==(const Stamp&) const = default;
    };

    InputFile() = default;
    // Reads the file through FileRead with the limit of its kind.
    static InputFile read(const QString& path, qint64 limit);

    const QString& path() const { return FStamp.path; }
    bool exists() const { return FBytes.has_value(); }
    bool missing() const { return !FBytes && FProblem.missing(); }
    // The bytes, or nothing when the file is missing or could not be read.
    const std::optional<QByteArray>& bytes() const { return FBytes; }
    const FileRead::Problem& problem() const { return FProblem; }
    const Stamp& stamp() const { return FStamp; }

private:
    std::optional<QByteArray> FBytes;
    FileRead::Problem FProblem;
    Stamp FStamp;
};
