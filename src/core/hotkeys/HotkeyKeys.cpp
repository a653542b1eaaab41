/*
 * Turns key files, layout files or PLU files into a list of 224 hotkey entries, "-1" meaning no
 * PLU. readKeyFile takes the lines as they stand. deriveKeyFile fills keys from a PLU file's
 * columns and saves the result as the derived file. keyListOf picks the reader by file kind, then
 * may overlay hotkey functions from the sales database. Read problems become DataFileError.
 */
#include "HotkeyKeys.h"

#include "HotkeyLayoutFile.h"

#include "config/DataFileError.h"
#include "config/FileRead.h"
#include "config/TextRules.h"
#include "images/ImageFile.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFileInfo>

namespace HotkeyKeys {

namespace {

constexpr int MaxPluLines = 65536;

QByteArray readText(const QString& path)
{
    FileRead::Problem problem;
    const std::optional<QByteArray> text = FileRead::readText(path, FileRead::DataLimit, &problem);
    if (!text)
        throw DataFileError(path, problem.line, problem.key, problem.detail.toUtf8());
    return *text;
}

QList<QByteArray> linesOf(const QByteArray& text)
{
    // CRLF and LF endings both work, and a final newline adds no empty entry.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

KeyList noKeys()
{
    return KeyList(Count, QByteArrayLiteral("-1"));
}

// One pass over the PLU lines; key(columns) names the key a line goes on (0 for none). Returns
// whether any key was set.
template <typename KeyOf>
bool placePlus(const QList<QByteArray>& lines, KeyList& keys, KeyOf keyOf)
{
    bool any = false;
    int read = 0;
    // Empty lines are skipped without counting; at most 65536 non-empty lines are read.
    for (qsizetype i = 0; i < lines.size() && read < MaxPluLines; ++i) {
        if (lines.at(i).isEmpty())
            continue;
        ++read;
        const QList<QByteArray> columns = lines.at(i).split('\t');
        // The first line with fewer than five tab-separated columns ends the pass.
        if (columns.size() < 5)
            break;
        const qint64 key = keyOf(columns, i + 1);
        if (key >= 1 && key <= Count) {
            // The third column, the PLU number, goes on the key, and a later line for the same key
            // overwrites it.
            keys[key - 1] = columns.at(2);
            any = true;
        }
    }
    return any;
}

} // namespace

bool isKeyFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("key"), Qt::CaseInsensitive) == 0;
}

KeyList readKeyFile(const QString& path)
{
    const QList<QByteArray> lines = linesOf(readText(path));
    KeyList keys = noKeys();
    for (int k = 0; k < Count && k < lines.size(); ++k)
        keys[k] = lines.at(k);
    return keys;
}

KeyList deriveKeyFile(const QString& pluFile, const QString& workDirectory)
{
    const QString target = QDir(workDirectory).filePath(QLatin1String(DerivedFileName));
    // The old derived file is removed first, so a read that throws leaves none behind.
    QFile::remove(target);
    const QList<QByteArray> lines = linesOf(readText(pluFile));
    KeyList keys = noKeys();
    // First pass: column 0 is the hotkey, so "3\tx\t1001\t.\t." puts "1001" on key 3. A column 0
    // that is not a whole number throws.
    const bool byHotkeyColumn = placePlus(lines, keys, [&](const QList<QByteArray>& columns, qsizetype line) -> qint64 {
        const std::optional<int> key = TextRules::parseInteger(TextRules::trimmed(columns.at(0)));
        if (!key)
            throw DataFileError(pluFile, line, "sHotkeyNumberNotWhole", columns.at(0));
        return *key;
    });
    if (!byHotkeyColumn)
        placePlus(lines, keys, [](const QList<QByteArray>& columns, qsizetype) -> qint64 {
            return TextRules::parseInteger(TextRules::trimmed(columns.at(2))).value_or(0);
        });
    ImageFile::save(target, keys.join("\r\n") + "\r\n");
    return keys;
}

void applyHotkeyFunctions(KeyList& keys, const QString& databasePath)
{
    // A missing database leaves the keys unchanged and is not an error.
    if (!QFileInfo::exists(databasePath))
        return;
    try {
        SQLite::Database db(databasePath.toStdString(), SQLite::OPEN_READONLY);
        if (!db.tableExists("HotkeyFunDetail"))
            return;
        SQLite::Statement query(db, "select iHotKey, KeyValue from HotkeyFunDetail");
        while (query.executeStep()) {
            const qint64 key = query.getColumn(0).getInt64();
            // Only keys in 1..224 are set, replacing whatever the file put there.
            if (key > 0 && key <= Count)
                keys[key - 1] = QByteArray(query.getColumn(1).getText());
        }
    } catch (const SQLite::Exception& error) {
        throw DataFileError(databasePath, 0, "sSalesOpenError", QByteArray(error.what()));
    }
}

KeyList keyListOf(const QString& keyFile, const QString& functionsDatabase)
{
    KeyList keys;
    if (isKeyFile(keyFile))
        keys = readKeyFile(keyFile);
    else if (HotkeyLayoutFile::isLayoutFile(keyFile))
        keys = HotkeyLayoutFile::read(keyFile).keyList();
    else
        throw DataFileError(keyFile, 0, "sHotkeyNotKeyFile");
    if (!functionsDatabase.isEmpty())
        applyHotkeyFunctions(keys, functionsDatabase);
    return keys;
}

qint64 pluNumberOf(const QByteArray& entry)
{
    const std::optional<int> number = TextRules::parseInteger(TextRules::trimmed(entry));
    // Text that is not a whole number, and numbers of 0 or below, all give 0, meaning no PLU.
    return number && *number > 0 ? *number : 0;
}

} // namespace HotkeyKeys
