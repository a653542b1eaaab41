#pragma once

#include "ImportSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The first line of a foreign PLU file that the import does not accept: its number, the field
// at fault (none for a line that is not text at all), the language key of the message, the
// field's text as the file holds it and the bounds the message shows.
struct ImportFailure {
    qint64 line = 0;
    std::optional<ImportField> field;
    QByteArray key;
    QByteArray text;
    QStringList bounds;

    // The message in the process language; one whose text does not say the line gets it added.
    QString message() const;
};

// How a check, a conversion or a change extraction of a foreign PLU file ended.
struct ImportResult {
    enum class Status {
        Done, // every line passed, or was converted
        Failed, // failure says where
        Unreadable, // the file could not be read; error says why
        WriteFailed, // the converted file could not be written; error says why
        Stopped, // the operator asked to stop
    };

    Status status = Status::Done;
    std::optional<ImportFailure> failure;
    QString error;
    qint64 lines = 0; // lines checked, or lines written

    bool ok() const { return status == Status::Done; }
};
