#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for test fixtures.

// True when every byte was written (the file is replaced).
bool writeFile(const QString& path, const QByteArray& data);
// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
