#pragma once

#include <QByteArray>
#include <QString>

// The operator's instructions for the PLU import: "ImportReadMe" + language suffix + ".txt" in
// the program folder, opened with the desktop's viewer from the import settings dialog.
namespace ImportReadMe {

// The file's path in programFolder for the suffix ("_en", "_cn", ...).
QString path(const QString& programFolder, const QByteArray& languageSuffix);
// The built-in text, lines ended by CR LF: Chinese (GBK) when the suffix is "_cn" in any case,
// else English.
QByteArray builtInText(const QByteArray& languageSuffix);
// Writes the built-in text when the file does not exist yet and returns its path; an existing
// file is left as the installation has it. Empty, with error set, when it cannot be written.
QString ensure(const QString& programFolder, const QByteArray& languageSuffix, QString* error);

} // namespace ImportReadMe
