#pragma once

#include "TPlu.h"

#include <QByteArrayList>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

struct ImageSettings;

// An update file: ".TXP" lines carrying only the PLUs to change (".TXU", "autowri.txm",
// "updatefile.txm" and the main ".TXP" file itself are read alike). Every line keeps its place:
// an empty line is an all-zero PLU, and so is a line that names no PLU (its PLU number is not a
// number above 0, or a column cannot be read), which is reported with file, line and value
// instead of being sent to the scale as PLU 0.
namespace UpdateFile {

// The most lines read from one file; the lines beyond are reported once and left out.
constexpr int MaxLines = 65536;

struct Content {
    QList<TPlu> plus; // one per line read, in file order
    QList<qint64> lineNumbers; // the file's line of each
    QByteArrayList lines; // the text of each, without its line ending
    QStringList problems; // "FILE:LINE: message: value" for each line that named no PLU

    // The non-empty PLUs (LFCode above 0) in file order.
    QList<TPlu> named() const;
};

// Reads the lines of the file. Throws ImageBuildError naming the file when it cannot be read.
Content read(const QString& path, const ImageSettings& settings);
Content parse(QByteArrayView text, const QString& path, const ImageSettings& settings);

} // namespace UpdateFile
