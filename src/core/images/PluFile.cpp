/*
 * Reads, writes and converts the intermediate ".PLU" file. convert turns a ".TXT" source, through
 * TCRfPLU, or a ".TXP" source into TPlu records plus the information blocks. encode lays them out
 * in the binary form, and decode parses that form back, checking each count against the bytes
 * left. Converted::save writes the results, and convertText chains reading, converting and saving.
 */
#include "PluFile.h"

#include "DataText.h"
#include "ImageBuildError.h"
#include "ImageFile.h"
#include "ImageSettings.h"
#include "PluSources.h"
#include "SiblingFile.h"
#include "TCRfPLU.h"
#include "TRebatefile.h"
#include "TxpLine.h"

#include "config/FileRead.h"

#include <QtEndian>

namespace PluFile {

namespace {

constexpr int kMessageSize = 256;

// Low byte first: 251 becomes FB 00. Bits above 16 are dropped.
void appendUInt16(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

QByteArray sourceText(const InputFile& file)
{
    if (!file.bytes())
        throw ImageBuildError(file.path(), file.problem().line, file.problem().key, file.problem().detail.toUtf8());
    return DataText::text(*file.bytes(), file.path());
}

// The records of a ".TXT" file and the eight message lines of each, parsed once. A line that
// does not parse keeps its group of message lines empty, so that every later message still has
// the number of its PLU.
Converted fromTxt(const PluSources& sources, const ImageSettings& settings)
{
    const QString& path = sources.source.path();
    TRebatefile rebates;
    if (sources.rebates.bytes())
        rebates.loadBytes(*sources.rebates.bytes(), sources.rebates.path());
    TCRfPLU source(settings, rebates);
    source.load(sourceText(sources.source));
    // The error names line MaxPlus + 1, the first record beyond the limit.
    if (source.count() > MaxPlus)
        throw ImageBuildError(path, MaxPlus + 1, "sTooManyPlu", QByteArray::number(MaxPlus));
    Converted converted;
    QList<TPlu>& plus = converted.content.plus;
    QByteArrayList lines;
    plus.reserve(source.count());
    lines.reserve(source.count() * TPLUInfo::MessageLinesPerPlu);
    for (qsizetype i = 0; i < source.count(); ++i) {
        const TPLUInfo* info = source.parse(i);
        // A record that does not parse still takes a default slot, so every later PLU keeps its
        // index.
        plus.append(info ? info->plu() : TPlu());
        if (info)
            lines.append(info->messageGroup());
        else
            lines.append(QByteArrayList(TPLUInfo::MessageLinesPerPlu));
    }
    converted.messagePath = SiblingFile::withExtension(path, QStringLiteral("MSG"));
    converted.messageFile = DataText::joinLines(lines);
    converted.messageLines = std::move(lines);
    return converted;
}

} // namespace

QByteArray encode(const QList<TPlu>& plus, const InfoBlocks::Blocks& info)
{
    QByteArray out;
    // Eight header bytes are "PL", the version, the message count and the PLU count.
    out.reserve(8 + plus.size() * TPlu::Size + InfoBlocks::Count * InfoBlocks::BlockSize);
    out.append("PL");
    appendUInt16(out, Version);
    // The message count is written as 0, so a file encoded here carries no message texts; decode
    // still reads them from files that have some.
    appendUInt16(out, 0);
    appendUInt16(out, static_cast<int>(plus.size()));
    for (const TPlu& plu : plus)
        plu.appendTo(out);
    for (const QByteArray& block : info)
        out.append(block.left(InfoBlocks::BlockSize).leftJustified(InfoBlocks::BlockSize, '\0'));
    return out;
}

PluFileContent read(const QString& path)
{
    // Read, not mapped: a file that another program shortens meanwhile must not bring the build down.
    FileRead::Problem problem;
    const std::optional<QByteArray> read = FileRead::read(path, FileRead::DataLimit, &problem);
    if (!read)
        throw ImageBuildError(path, 0, problem.key, problem.detail.toUtf8());
    return decode(*read, path);
}

PluFileContent decode(QByteArrayView bytes, const QString& path)
{
    const char* data = bytes.data();
    qsizetype at = 0;
    // need throws when fewer than count bytes remain after at. record names the PLU record (from
    // 1) being read, or 0 for the header, messages and blocks.
    auto need = [&](qsizetype count, qint64 record) {
        if (bytes.size() - at < count)
            throw ImageBuildError(path, record, "sPluFileTruncated", QByteArray::number(at));
    };
    auto uint16 = [&] {
        need(2, 0);
        const int value = qFromLittleEndian<quint16>(data + at);
        at += 2;
        return value;
    };

    PluFileContent content;
    need(2, 0);
    if (bytes.first(2) != "PL")
        throw ImageBuildError(path, 0, "sNotPluFile", bytes.first(2).toByteArray().toHex());
    at = 2;
    content.version = uint16();
    // Another version stops here, leaving messages, records and blocks empty.
    if (content.version != Version)
        return content;
    const int messageCount = uint16();
    // All message texts are checked in one step before slicing; e.g. 3 messages need 768 bytes.
    need(qsizetype(messageCount) * kMessageSize, 0);
    for (int i = 0; i < messageCount; ++i, at += kMessageSize)
        content.messages.append(bytes.sliced(at, kMessageSize).toByteArray());
    const int pluCount = uint16();
    content.plus.reserve(pluCount);
    for (int i = 0; i < pluCount; ++i, at += TPlu::Size) {
        need(TPlu::Size, i + 1);
        content.plus.append(TPlu::fromBytes(QByteArrayView(data + at, TPlu::Size)));
    }
    // The blocks follow the records directly; bytes after the last block are ignored.
    for (QByteArray& block : content.info) {
        need(InfoBlocks::BlockSize, 0);
        block = bytes.sliced(at, InfoBlocks::BlockSize).toByteArray();
        at += InfoBlocks::BlockSize;
    }
    return content;
}

QList<TPlu> parseTxp(QByteArrayView text, const QString& path, const ImageSettings& settings)
{
    QList<TPlu> plus;
    // The reserve only guesses about 48 bytes per line and never reserves more than MaxPlus.
    plus.reserve(std::min<qsizetype>(text.size() / 48 + 1, MaxPlus));
    DataText::forEachLine(text, [&](QByteArrayView line, qint64 number) {
        if (DataText::trimmedView(line).isEmpty())
            return;
        // The check comes before appending, so the first line past MaxPlus throws with its own
        // line number.
        if (plus.size() == MaxPlus)
            throw ImageBuildError(path, number, "sTooManyPlu", QByteArray::number(MaxPlus));
        plus.append(TxpLine::parse(line, settings, path, number));
    });
    return plus;
}

Converted convert(const PluSources& sources, const ImageSettings& settings, const ImageTarget& target)
{
    const QString& path = sources.source.path();
    Converted converted;
    if (sources.form == PluSources::Form::Txt)
        converted = fromTxt(sources, settings);
    else
        converted.content.plus = parseTxp(sourceText(sources.source), path, settings);
    converted.content.version = Version;
    // A readable ".INFO" file is parsed, a missing one gives zero blocks, and one that exists but
    // could not be read throws.
    if (sources.info.bytes())
        converted.content.info = InfoBlocks::fromLines(DataText::splitLines(DataText::text(*sources.info.bytes(), sources.info.path())), settings, target);
    else if (sources.info.missing())
        converted.content.info = InfoBlocks::zero();
    else
        throw ImageBuildError(sources.info.path(), sources.info.problem().line, sources.info.problem().key,
                              sources.info.problem().detail.toUtf8());
    converted.pluPath = SiblingFile::withExtension(path, QStringLiteral("PLU"));
    return converted;
}

void Converted::save() const
{
    // Only fromTxt sets messageLines, so only a ".TXT" conversion writes the ".MSG" file, and it
    // does so before the ".PLU" file.
    if (messageLines)
        ImageFile::save(messagePath, messageFile);
    ImageFile::save(pluPath, pluFile());
}

QString convertText(const QString& textPath, const ImageSettings& settings, const ImageTarget& target)
{
    PluSources sources = PluSources::read(textPath, settings);
    // A ".PLU" file named as text is read as ".TXP", as it always was.
    if (sources.form == PluSources::Form::Plu)
        sources.form = PluSources::Form::Txp;
    const Converted converted = convert(sources, settings, target);
    converted.save();
    return converted.pluPath;
}

} // namespace PluFile
