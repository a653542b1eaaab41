/*
 * Holds the file as a list of lines, each with its own line ending, so a write changes only the
 * line it touches and saves the rest byte for byte. rebuildIndex derives from those lines where
 * each section starts and ends and on which line each key sits. Every public call takes FMutex.
 * Reads reload when the file's existence, time or size changed. Writes reload from disk, edit the
 * lines and save through QSaveFile, unless a batch defers the save to commitBatch. A snapshot
 * loads once and refuses writes. A UTF-16LE file is written back as UTF-16LE, and a UTF-8 mark is
 * kept.
 */
#include "IniFile.h"

#include "CodePage.h"
#include "FileRead.h"
#include "TextRules.h"

#include <QSaveFile>

#include <system_error>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
// Every line the program adds ends in CR LF, whatever the file's other lines use.
const QByteArray kNewLine("\r\n");

bool isCommentOrEmpty(const QByteArray& trimmedLine)
{
    return trimmedLine.isEmpty() || trimmedLine.startsWith(';');
}

// "[name]" gives name; a header without its closing bracket takes the rest of the line.
std::optional<QByteArray> sectionHeaderName(const QByteArray& trimmedLine)
{
    if (!trimmedLine.startsWith('['))
        return std::nullopt;
    qsizetype close = trimmedLine.indexOf(']');
    if (close < 0)
        close = trimmedLine.size();
    // Examples: "[ Address ]" gives "Address", and "[Comm" gives "Comm".
    return TextRules::trimmed(QByteArrayView(trimmedLine).sliced(1, close - 1));
}

QByteArray unquoted(QByteArray value)
{
    // Only one pair of quotes around the whole value is removed; "\"a" stays as it is.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// A value or name must stay on its line: CR and LF would split it and corrupt the file.
QByteArray oneLine(QByteArrayView text)
{
    QByteArray out = text.toByteArray();
    out.replace('\r', ' ');
    out.replace('\n', ' ');
    return out;
}

bool readAsUtf16(const std::optional<QByteArray>& bytes)
{
    return bytes && bytes->startsWith("\xFF\xFE");
}

// Code-page bytes as the UTF-16LE file they were read from.
QByteArray utf16WithMark(const QByteArray& bytes)
{
    // Each QChar is written low byte then high byte, which is UTF-16LE.
    const QString text = CodePage::toText(bytes);
    QByteArray out("\xFF\xFE", 2);
    out.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

} // namespace

IniFile::IniFile(const QString& path)
    : FPath(path)
{
}

// FSnapshot stops refreshIfChanged from reloading and makes prepareWrite refuse, so the content
// stays what it was at this call.
std::shared_ptr<IniFile> IniFile::snapshot(const QString& path)
{
    auto file = std::make_shared<IniFile>(path);
    QMutexLocker lock(&file->FMutex);
    file->loadFromDisk();
    file->FSnapshot = true;
    return file;
}

QString IniFile::lastError() const
{
    QMutexLocker lock(&FMutex);
    return FLastError;
}

bool IniFile::readable() const
{
    QMutexLocker lock(&FMutex);
    refreshIfChanged();
    return FReadable;
}

void IniFile::refreshIfChanged() const
{
    // Inside a batch the loaded lines are the working copy, and a reload would drop the pending
    // writes.
    if (FSnapshot || (FBatchDepth > 0 && FLoaded))
        return;
    std::error_code ec;
    const std::filesystem::path fsPath(FPath.toStdU16String());
    const bool exists = std::filesystem::exists(fsPath, ec);
    std::filesystem::file_time_type time {};
    std::uintmax_t size = 0;
    if (exists) {
        time = std::filesystem::last_write_time(fsPath, ec);
        size = std::filesystem::file_size(fsPath, ec);
    }
    // The stamp is existence, last write time and size; any difference, or no load yet, reloads.
    if (FLoaded && exists == FStampExists && time == FStampTime && size == FStampSize)
        return;
    loadFromDisk();
}

bool IniFile::loadFromDisk() const
{
    std::error_code ec;
    const std::filesystem::path fsPath(FPath.toStdU16String());
    FStampExists = std::filesystem::exists(fsPath, ec);
    FStampTime = FStampExists ? std::filesystem::last_write_time(fsPath, ec) : std::filesystem::file_time_type {};
    FStampSize = FStampExists ? std::filesystem::file_size(fsPath, ec) : 0;

    FLines.clear();
    FByteOrderMark.clear();
    // Set even for an unreadable file, so that state stays until the stamp changes instead of
    // being re-read on each call.
    FLoaded = true;
    FReadable = true;

    if (!FStampExists) {
        // A missing file reads as empty and readable; the first write then creates it.
        rebuildIndex();
        return true;
    }

    // A file that cannot be read, or is no text (a binary file, UTF-16 without a mark), is
    // reported and never written: a write would replace what the user has with the few keys
    // the program knows.
    FileRead::Problem problem;
    std::optional<QByteArray> read = FileRead::read(FPath, FileRead::SettingsLimit, &problem);
    FUtf16 = readAsUtf16(read);
    // Only text with a UTF-16LE mark or with NUL bytes goes through decodeText. Other bytes are
    // kept raw, and a UTF-8 mark is taken off below.
    if (read && (FUtf16 || read->contains('\0')))
        read = FileRead::decodeText(*read, &problem);
    if (!read) {
        FReadable = false;
        FLastError = problem.message(FPath);
        rebuildIndex();
        return false;
    }
    QByteArray data = std::move(*read);
    if (data.startsWith(kUtf8Bom)) {
        FByteOrderMark = kUtf8Bom;
        data.remove(0, kUtf8Bom.size());
    }

    qsizetype start = 0;
    const qsizetype n = data.size();
    // Lines end in CR LF, LF or a lone CR. A last line without an ending keeps an empty eol, so
    // save reproduces it. Example: "a=1\r\nb=2" gives "a=1" with "\r\n" and "b=2" with "".
    while (start < n) {
        qsizetype i = start;
        while (i < n && data[i] != '\r' && data[i] != '\n')
            ++i;
        Line line { data.mid(start, i - start), {} };
        if (i < n) {
            const qsizetype eolLength = (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') ? 2 : 1;
            line.eol = data.mid(i, eolLength);
            i += eolLength;
        }
        FLines.append(std::move(line));
        start = i;
    }
    rebuildIndex();
    return true;
}

// Sections go into FSections in file order. For a repeated section name, only the first occurrence
// is in FSectionIndex and only its keys are indexed. Later copies still mark where the section
// before them ends. For a repeated key the first line wins. Lines before any header, comments and
// lines without '=' are ignored.
void IniFile::rebuildIndex() const
{
    FSections.clear();
    FSectionIndex.clear();
    Section* current = nullptr;
    bool currentIsFirst = false;
    for (int i = 0; i < FLines.size(); ++i) {
        const QByteArray line = TextRules::trimmed(FLines[i].text);
        if (const auto name = sectionHeaderName(line)) {
            if (current)
                current->end = i;
            Section section;
            section.name = *name;
            section.header = i;
            // Provisional: the next header sets the real end.
            section.end = static_cast<int>(FLines.size());
            FSections.append(section);
            // The pointer is taken after the append and used only until the next header, which
            // sets current->end before appending again.
            current = &FSections.last();
            const QByteArray lower = TextRules::asciiLower(*name);
            currentIsFirst = !FSectionIndex.contains(lower);
            if (currentIsFirst)
                FSectionIndex.insert(lower, static_cast<int>(FSections.size() - 1));
            continue;
        }
        if (!current || !currentIsFirst || isCommentOrEmpty(line))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = TextRules::asciiLower(TextRules::trimmed(QByteArrayView(line).first(eq)));
        if (!current->keys.contains(key)) {
            current->keys.insert(key, i);
            current->keyOrder.append(i);
        }
    }
}

const IniFile::Section* IniFile::findSection(QByteArrayView section) const
{
    // Lookups use the same trimmed, ASCII-lowercase form as the index, so " address " finds
    // [Address].
    const auto it = FSectionIndex.constFind(TextRules::asciiLower(TextRules::trimmed(section)));
    return it == FSectionIndex.constEnd() ? nullptr : &FSections[*it];
}

int IniFile::findKeyLine(QByteArrayView section, QByteArrayView key) const
{
    const Section* s = findSection(section);
    if (!s)
        return -1;
    return s->keys.value(TextRules::asciiLower(TextRules::trimmed(key)), -1);
}

QByteArray IniFile::readString(QByteArrayView section, QByteArrayView key, const QByteArray& fallback) const
{
    QMutexLocker lock(&FMutex);
    refreshIfChanged();
    const int lineIndex = findKeyLine(section, key);
    if (lineIndex < 0)
        return fallback;
    const QByteArray& text = FLines[lineIndex].text;
    const qsizetype eq = text.indexOf('=');
    // The value is everything after the first '=', trimmed, with one pair of quotes removed.
    // Example: Name = "A B" gives A B.
    return unquoted(TextRules::trimmed(QByteArrayView(text).sliced(eq + 1)));
}

int IniFile::readInteger(QByteArrayView section, QByteArrayView key, int fallback) const
{
    // An absent key returns fallback without parsing; a present one goes through
    // TextRules::toIntDef with the same fallback.
    if (!valueExists(section, key))
        return fallback;
    return TextRules::toIntDef(readString(section, key), fallback);
}

bool IniFile::readBool(QByteArrayView section, QByteArrayView key, bool fallback) const
{
    // Any nonzero integer reads as true and 0 as false.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::sectionExists(QByteArrayView section) const
{
    QMutexLocker lock(&FMutex);
    refreshIfChanged();
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(QByteArrayView section, QByteArrayView key) const
{
    QMutexLocker lock(&FMutex);
    refreshIfChanged();
    return findKeyLine(section, key) >= 0;
}

QList<QByteArray> IniFile::sectionNames() const
{
    QMutexLocker lock(&FMutex);
    refreshIfChanged();
    QList<QByteArray> names;
    for (const Section& s : FSections) {
        // A repeated section is listed once, with the spelling of its first occurrence.
        if (FSectionIndex.value(TextRules::asciiLower(s.name)) == &s - FSections.constData())
            names.append(s.name);
    }
    return names;
}

QList<QByteArray> IniFile::keyNames(QByteArrayView section) const
{
    QMutexLocker lock(&FMutex);
    refreshIfChanged();
    QList<QByteArray> names;
    if (const Section* s = findSection(section)) {
        for (int lineIndex : s->keyOrder) {
            const QByteArray& text = FLines[lineIndex].text;
            // Keys come back in their original spelling, trimmed, in the file order of their first
            // occurrence.
            names.append(TextRules::trimmed(QByteArrayView(text).first(text.indexOf('='))));
        }
    }
    return names;
}

bool IniFile::prepareWrite()
{
    if (FSnapshot) {
        FLastError = QStringLiteral("%1: the settings of a run are not written").arg(FPath);
        return false;
    }
    if (FBatchDepth > 0 && FLoaded) {
        if (!FReadable)
            return false;
        return true;
    }
    // Outside a batch each write reloads from disk, so it lands on the current file and not on an
    // older copy; an unreadable file refuses the write.
    if (!loadFromDisk())
        return false;
    return FReadable;
}

bool IniFile::finishWrite()
{
    // Inside a batch a write only marks the lines dirty; commitBatch saves.
    if (FBatchDepth > 0) {
        FBatchDirty = true;
        return true;
    }
    return save();
}

bool IniFile::writeString(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    QMutexLocker lock(&FMutex);
    if (!prepareWrite())
        return false;

    const QByteArray cleanKey = oneLine(TextRules::trimmed(key));
    const QByteArray cleanValue = oneLine(value);
    const int lineIndex = findKeyLine(section, cleanKey);
    if (lineIndex >= 0) {
        QByteArray& text = FLines[lineIndex].text;
        // Everything up to the '=' is kept, including the key's spelling and spacing. Example:
        // "Port = 1" written with "2" becomes "Port =2".
        text = text.left(text.indexOf('=') + 1) + cleanValue;
        return finishWrite();
    }

    const Line newLine { cleanKey + '=' + cleanValue, kNewLine };
    if (const Section* s = findSection(section)) {
        // A new key goes after the last non-blank line of its section, so blank lines before the
        // next header stay after it.
        int insertAt = s->header + 1;
        for (int i = s->end - 1; i > s->header; --i) {
            if (!TextRules::trimmed(FLines[i].text).isEmpty()) {
                insertAt = i + 1;
                break;
            }
        }
        // The line before the insert may be the file's last line without an ending; without one
        // the new key would be joined to it.
        if (FLines[insertAt - 1].eol.isEmpty())
            FLines[insertAt - 1].eol = kNewLine;
        FLines.insert(insertAt, newLine);
        // Shifted before the new key is indexed, so its own entry is not moved down.
        shiftIndex(insertAt);
        Section& target = FSections[FSectionIndex.value(TextRules::asciiLower(TextRules::trimmed(section)))];
        target.keys.insert(TextRules::asciiLower(cleanKey), insertAt);
        target.keyOrder.append(insertAt);
        return finishWrite();
    }

    // A key of a section that does not exist yet goes into a new section at the end of the file.
    if (!FLines.isEmpty() && FLines.last().eol.isEmpty())
        FLines.last().eol = kNewLine;
    const QByteArray name = oneLine(TextRules::trimmed(section));
    Section added;
    added.name = name;
    added.header = static_cast<int>(FLines.size());
    added.end = added.header + 2;
    added.keys.insert(TextRules::asciiLower(cleanKey), added.header + 1);
    added.keyOrder.append(added.header + 1);
    // The former last section ran to the end of the file; it now ends at the new header.
    if (!FSections.isEmpty())
        FSections.last().end = added.header;
    FLines.append(Line { '[' + name + ']', kNewLine });
    FLines.append(newLine);
    FSections.append(added);
    FSectionIndex.insert(TextRules::asciiLower(name), static_cast<int>(FSections.size() - 1));
    return finishWrite();
}

// A line was inserted at lineIndex: every index at or after it moves down by one.
void IniFile::shiftIndex(int lineIndex)
{
    for (Section& s : FSections) {
        if (s.header >= lineIndex)
            ++s.header;
        // A line inserted at a section's end belongs to it. Its end grows, while the next
        // section's header, at the same index, moves down.
        if (s.end >= lineIndex)
            ++s.end;
        for (auto it = s.keys.begin(); it != s.keys.end(); ++it) {
            if (*it >= lineIndex)
                ++*it;
        }
        for (int& keyLine : s.keyOrder) {
            if (keyLine >= lineIndex)
                ++keyLine;
        }
    }
}

bool IniFile::writeInteger(QByteArrayView section, QByteArrayView key, int value)
{
    return writeString(section, key, QByteArray::number(value));
}

bool IniFile::writeBool(QByteArrayView section, QByteArrayView key, bool value)
{
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::eraseKey(QByteArrayView section, QByteArrayView key)
{
    QMutexLocker lock(&FMutex);
    if (!prepareWrite())
        return false;
    const int lineIndex = findKeyLine(section, key);
    // Erasing a key that is absent succeeds without a save.
    if (lineIndex < 0)
        return true;
    FLines.removeAt(lineIndex);
    // The index is rebuilt, since every line after the removed one moves up.
    rebuildIndex();
    return finishWrite();
}

void IniFile::beginBatch()
{
    QMutexLocker lock(&FMutex);
    // Batches nest by count. Only the outermost begin loads the file, and later writes reuse those
    // lines.
    if (FBatchDepth++ == 0 && !FSnapshot) {
        loadFromDisk();
        FBatchDirty = false;
    }
}

bool IniFile::commitBatch()
{
    QMutexLocker lock(&FMutex);
    // A commit with no open batch, or an inner commit, returns true at once. The outermost commit
    // saves only when a write happened.
    if (FBatchDepth == 0 || --FBatchDepth > 0)
        return true;
    if (!FBatchDirty)
        return true;
    FBatchDirty = false;
    return save();
}

bool IniFile::save()
{
    QByteArray data = FByteOrderMark;
    for (const Line& line : FLines)
        data += line.text + line.eol;
    // A file read as UTF-16LE is converted back from code-page bytes, with its mark.
    if (FUtf16)
        data = utf16WithMark(data);

    QSaveFile file(FPath);
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed save
    // leaves the old file. FLoaded is then cleared so the next call reloads from disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        FLastError = QStringLiteral("%1: %2").arg(FPath, file.errorString());
        FLoaded = false;
        return false;
    }
    std::error_code ec;
    const std::filesystem::path fsPath(FPath.toStdU16String());
    // The stamp is taken from the saved file, so the next read does not reload what was just
    // written.
    FStampExists = true;
    FStampTime = std::filesystem::last_write_time(fsPath, ec);
    FStampSize = std::filesystem::file_size(fsPath, ec);
    return true;
}
