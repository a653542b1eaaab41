#include "PluFile.h"

#include "DataText.h"
#include "ImageBuildError.h"
#include "ImageFile.h"
#include "ImageSettings.h"
#include "SiblingFile.h"
#include "TCRfPLU.h"
#include "TRebatefile.h"
#include "TxpLine.h"

#include "config/FileNames.h"
#include "config/FileRead.h"
#include "config/TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace PluFile {

namespace {

constexpr int kMessageSize = 256;

void appendUInt16(QByteArray& out, int value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

QList<TPlu> plusFromTxp(const QString& path, const ImageSettings& settings)
{
    const QByteArray text = DataText::readFile(path);
    QList<TPlu> plus;
    plus.reserve(std::min<qsizetype>(text.size() / 48 + 1, MaxPlus));
    DataText::forEachLine(text, [&](QByteArrayView line, qint64 number) {
        if (DataText::trimmedView(line).isEmpty())
            return;
        if (plus.size() == MaxPlus)
            throw ImageBuildError(path, number, "sTooManyPlu", QByteArray::number(MaxPlus));
        plus.append(TxpLine::parse(line, settings, path, number));
    });
    return plus;
}

QList<TPlu> plusFromTxt(const QString& path, const ImageSettings& settings)
{
    TRebatefile rebates;
    if (!settings.rebateFile.isEmpty()) {
        const QString name = QString::fromLocal8Bit(settings.rebateFile);
        rebates.load(QDir::isAbsolutePath(name) ? name : FileNames::findNoCase(settings.programFolder, name));
    }
    TCRfPLU source(settings, rebates);
    source.load(path);
    if (source.count() > MaxPlus)
        throw ImageBuildError(path, MaxPlus + 1, "sTooManyPlu", QByteArray::number(MaxPlus));
    source.writeMessageFile(SiblingFile::withExtension(path, QStringLiteral("MSG")));
    QList<TPlu> plus;
    plus.reserve(source.count());
    for (qsizetype i = 0; i < source.count(); ++i) {
        const TPLUInfo* info = source.parse(i);
        plus.append(info ? info->plu() : TPlu());
    }
    return plus;
}

} // namespace

QByteArray encode(const QList<TPlu>& plus, const InfoBlocks::Blocks& info)
{
    QByteArray out;
    out.reserve(8 + plus.size() * TPlu::Size + InfoBlocks::Count * InfoBlocks::BlockSize);
    out.append("PL");
    appendUInt16(out, Version);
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
    const QByteArray& contents = *read;
    const QByteArrayView bytes(contents);
    const char* data = bytes.data();
    qsizetype at = 0;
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
    if (content.version != Version)
        return content;
    const int messageCount = uint16();
    need(qsizetype(messageCount) * kMessageSize, 0);
    for (int i = 0; i < messageCount; ++i, at += kMessageSize)
        content.messages.append(bytes.sliced(at, kMessageSize).toByteArray());
    const int pluCount = uint16();
    content.plus.reserve(pluCount);
    for (int i = 0; i < pluCount; ++i, at += TPlu::Size) {
        need(TPlu::Size, i + 1);
        content.plus.append(TPlu::fromBytes(QByteArrayView(data + at, TPlu::Size)));
    }
    for (QByteArray& block : content.info) {
        need(InfoBlocks::BlockSize, 0);
        block = bytes.sliced(at, InfoBlocks::BlockSize).toByteArray();
        at += InfoBlocks::BlockSize;
    }
    return content;
}

QString convertText(const QString& textPath, const ImageSettings& settings, const ImageTarget& target)
{
    const bool txt = QFileInfo(textPath).suffix().compare(QLatin1String("TXT"), Qt::CaseInsensitive) == 0;
    const QList<TPlu> plus = txt ? plusFromTxt(textPath, settings) : plusFromTxp(textPath, settings);
    const InfoBlocks::Blocks info = InfoBlocks::fromFile(InfoBlocks::infoPathFor(textPath), settings, target);
    const QString pluPath = SiblingFile::withExtension(textPath, QStringLiteral("PLU"));
    ImageFile::save(pluPath, encode(plus, info));
    return pluPath;
}

} // namespace PluFile
