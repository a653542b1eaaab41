/*
 * Stores a machine's row texts and turns its address into per-scale file names in the program
 * directory.
 */
#include "TFerrumMachine.h"

#include "config/CodePage.h"
#include "config/TextRules.h"

#include <QDir>

void TFerrumMachine::SetColumns(const ScaleRow& texts, const QString& programDirectory)
{
    Columns = texts;
    const QByteArray address = Address();
    // The names are derived again on each call, so a changed address gives new file names.
    DownloadFile = perScaleFileName(programDirectory, "DPLU", address);
    UpdateFile = perScaleFileName(programDirectory, "UPLU", address);
    HotkeyFile = perScaleFileName(programDirectory, "HK", address);
}

void TFerrumMachine::ResetTasks(const QDateTime& now)
{
    for (TFerrumTask& task : Tasks)
        task.Reset(now);
}

QString TFerrumMachine::perScaleFileName(const QString& programDirectory, const char* prefix, const QByteArray& address)
{
    QByteArray name = TextRules::trimmed(address);
    name.replace('.', QByteArray());
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || QByteArrayView("/\\:*?\"<>|").contains(c))
            c = '_';
    }
    return QDir(programDirectory).filePath(QString::fromLatin1(prefix) + CodePage::toText(name));
}
