// Feeds arbitrary bytes to IniFile as a file, reads every key, and writes a key the file does not
// have yet: the file afterwards is the original with one piece added (the key's line, perhaps
// after its new section's header, perhaps after a line end given to an unended last line), so
// every byte of the original survives in its place and every value read before reads the same
// afterwards. A file that is no text is never written; a UTF-16 file stays UTF-16.
#include "FuzzHome.h"

#include "config/IniFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

qsizetype commonPrefix(const QByteArray& a, const QByteArray& b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

qsizetype commonSuffix(const QByteArray& a, const QByteArray& b, qsizetype limit)
{
    qsizetype n = 0;
    while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = FuzzHome::write(QStringLiteral("fuzz.ini"), content);

    IniFile ini(path);
    // A file that is no text (a NUL byte, UTF-16 that does not decode) is refused for writing
    // and stays exactly as it was.
    if (!ini.readable()) {
        if (ini.writeString("Fuzz", "Key", "value") || FuzzHome::read(QStringLiteral("fuzz.ini")) != content)
            abort();
        return 0;
    }
    // Every read looks whether the file changed: the first keys of each section are enough.
    struct Value {
        QByteArray section, key, value;
    };
    QList<Value> before;
    for (const QByteArray& section : ini.sectionNames()) {
        const QList<QByteArray> keys = ini.keyNames(section);
        for (const QByteArray& key : keys.first(qMin<qsizetype>(16, keys.size()))) {
            before.append({ section, key, ini.readString(section, key) });
            ini.readInteger(section, key, 0);
        }
    }
    QByteArray key = "Key";
    while (ini.valueExists("Fuzz", key))
        key += 'x';
    if (!ini.writeString("Fuzz", key, "value") || ini.readString("Fuzz", key) != "value")
        abort();

    // Read afresh, every value read before the write is still there.
    const IniFile reread(path);
    for (const Value& v : std::as_const(before)) {
        if (reread.readString(v.section, v.key) != v.value)
            abort();
    }

    const QByteArray after = FuzzHome::read(QStringLiteral("fuzz.ini"));
    // A UTF-16 file is written back as UTF-16 with its mark: its bytes are compared no further.
    if (content.startsWith("\xFF\xFE")) {
        if (!after.startsWith("\xFF\xFE"))
            abort();
        return 0;
    }
    if (after.size() <= content.size())
        abort();
    // Where the piece went in: the original lies around it, whole.
    const qsizetype prefix = commonPrefix(content, after);
    const qsizetype suffix = commonSuffix(content, after, content.size() - prefix);
    if (prefix + suffix != content.size())
        abort();
    // The piece: the key's line, after its section's new header when the file had no such
    // section, after a line end when the line before it had none.
    const QByteArray line = key + "=value\r\n";
    const qsizetype added = after.size() - content.size();
    const qsizetype header = QByteArray("[Fuzz]\r\n").size();
    if (!after.contains(line)
        || (added != line.size() && added != line.size() + 2 && added != header + line.size() && added != header + line.size() + 2))
        abort();
    return 0;
}
