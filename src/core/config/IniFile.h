#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <filesystem>
#include <memory>

// An INI file under the Windows profile rules that SYSTEM.CFG, the language files and the
// other settings files of the shop already follow:
// - sections "[name]" and lines "key=value"; names match without regard to ASCII case and
//   surrounding blanks; lines starting with ";" and lines without "=" are ignored;
// - the first occurrence of a section or of a key in it wins;
// - a value read loses its surrounding blanks and one pair of enclosing double quotes;
// - values are raw bytes of the legacy code page, never decoded here (a UTF-16LE file with its
//   byte-order mark is read into the code page and written back as UTF-16LE);
// - a file that is not a regular file, is far too large or is no text (a NUL byte) is
//   unreadable: it reads as empty, every write to it fails and lastError() says why;
// - a write replaces the value of the key's first occurrence in place, adds a missing key at the
//   end of its section and a missing section at the end of the file; every other byte stays;
// - every write reaches the disk at once, atomically (write-then-rename), unless a batch is open.
//
// Reads follow changes that other objects or programs make to the file; a write first reloads
// the file so it never throws away lines written by someone else. Safe to use from any thread.
//
// A snapshot is the file as it was read once: its reads never look at the disk again and every
// write fails, so a run that reads its settings from one sees one consistent set however the
// file changes meanwhile.
class IniFile
{
public:
    explicit IniFile(const QString& path);

    // The file's content now, kept as a snapshot.
    static std::shared_ptr<IniFile> snapshot(const QString& path);
    bool isSnapshot() const { return FSnapshot; }

    QString path() const { return FPath; }

    QByteArray readString(QByteArrayView section, QByteArrayView key, const QByteArray& fallback = {}) const;
    int readInteger(QByteArrayView section, QByteArrayView key, int fallback) const;
    bool readBool(QByteArrayView section, QByteArrayView key, bool fallback) const;

    bool sectionExists(QByteArrayView section) const;
    bool valueExists(QByteArrayView section, QByteArrayView key) const;
    QList<QByteArray> sectionNames() const;
    QList<QByteArray> keyNames(QByteArrayView section) const;

    // Each returns false when the file could not be read or saved; lastError() says why.
    bool writeString(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    bool writeInteger(QByteArrayView section, QByteArrayView key, int value);
    bool writeBool(QByteArrayView section, QByteArrayView key, bool value);
    bool eraseKey(QByteArrayView section, QByteArrayView key);

    // Many writes, one save: between beginBatch() and commitBatch() writes stay in memory.
    void beginBatch();
    bool commitBatch();

    QString lastError() const;
    // False when the file exists but cannot be read as settings (see above); a missing file is
    // readable (it reads as empty and a write creates it).
    bool readable() const;

private:
    struct Line {
        QByteArray text;
        QByteArray eol;
    };
    struct Section {
        QByteArray name;
        int header = 0;
        int end = 0;
        QHash<QByteArray, int> keys; // lower-cased key -> line index of its first occurrence
        QList<int> keyOrder;
    };

    void refreshIfChanged() const;
    bool loadFromDisk() const;
    void rebuildIndex() const;
    void shiftIndex(int lineIndex);
    const Section* findSection(QByteArrayView section) const;
    int findKeyLine(QByteArrayView section, QByteArrayView key) const;
    bool prepareWrite();
    bool finishWrite();
    bool save();

    QString FPath;
    mutable QMutex FMutex;
    mutable QByteArray FByteOrderMark;
    mutable bool FUtf16 = false; // read from UTF-16LE with its mark, and written back so
    mutable QList<Line> FLines;
    mutable QList<Section> FSections;
    mutable QHash<QByteArray, int> FSectionIndex; // lower-cased name -> index in FSections
    mutable std::filesystem::file_time_type FStampTime {};
    mutable std::uintmax_t FStampSize = 0;
    mutable bool FStampExists = false;
    mutable bool FLoaded = false;
    mutable bool FReadable = true;
    mutable QString FLastError;
    int FBatchDepth = 0;
    bool FBatchDirty = false;
    bool FSnapshot = false;
};

// Keeps an IniFile batch open for a scope and saves once at its end.
class IniBatch
{
public:
    explicit IniBatch(IniFile& file) : FFile(file) { FFile.beginBatch(); }
    ~IniBatch() { FFile.commitBatch(); }
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;

private:
    IniFile& FFile;
};
