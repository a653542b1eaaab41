/*
 * Merges update PLUs into a main text file. It reads the main file and indexes each readable line
 * by merge key, then replaces matched lines wholly or price only, or appends new ones. Progress is
 * reported every ten updates and at the end. The whole file is then saved with CRLF line ends. The
 * key is the PLU number plus, for barcode types 36 to 38, the item code's last four digits.
 */
#include "TxpMerge.h"

#include "DataText.h"
#include "ImageBuildError.h"
#include "ImageFile.h"
#include "SiblingFile.h"
#include "TxpLine.h"

#include <QFileInfo>
#include <QHash>

namespace TxpMerge {

namespace {

constexpr int ProgressStep = 10;

bool keyedByCode(qint32 barcodeType)
{
    return barcodeType == 36 || barcodeType == 37 || barcodeType == 38;
}

} // namespace

QByteArray mergeKey(const TPlu& plu)
{
    // The PLU number is zero-padded to six digits, e.g. 42 → "000042"; other barcode types end in
    // "xxxx", so their item code is ignored.
    QByteArray key = QByteArray::number(plu.lfCode).rightJustified(6, '0');
    if (!keyedByCode(plu.barcodeType))
        return key + "xxxx";
    // The last up to four bytes of the item code are parsed, with non-numeric text giving 0. For
    // example, item code "123456" with PLU 42 gives "0000423456", and -5 gives "-0005".
    const int number = DataText::parseInteger(QByteArrayView(plu.itemCode).last(std::min<qsizetype>(4, plu.itemCode.size()))).value_or(0);
    QByteArray digits = QByteArray::number(std::abs(number)).rightJustified(4, '0');
    if (number < 0)
        digits.prepend('-');
    return key + digits;
}

QString mainFileOf(const QString& updatePath)
{
    return SiblingFile::withExtension(updatePath, QStringLiteral("TXP"));
}

Result merge(const QString& mainPath, const QList<TPlu>& updates, const QByteArrayList& updateLines, Mode mode,
             const ImageSettings& settings, const Progress& progress)
{
    QByteArrayList lines;
    // A missing main file starts as an empty list, so every update is appended.
    if (QFileInfo::exists(mainPath) || QFileInfo(mainPath).isSymLink())
        lines = DataText::splitLines(DataText::readFile(mainPath));

    // Each key's line in the main file and its PLU as read.
    QHash<QByteArray, qsizetype> index;
    QHash<qsizetype, TPlu> mainPlus;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (DataText::trimmedView(lines[i]).isEmpty())
            continue;
        try {
            TPlu plu = TxpLine::parse(lines[i], settings, mainPath, i + 1);
            // When two main lines share a key, the later one wins the index and receives the
            // updates.
            index.insert(mergeKey(plu), i);
            mainPlus.insert(i, std::move(plu));
        } catch (const ImageBuildError&) {
            // A line the merge cannot read is kept as it is and never matched.
        }
    }

    Result result;
    const int total = static_cast<int>(updates.size());
    for (int u = 0; u < total; ++u) {
        const TPlu& update = updates[u];
        // Updates with a PLU number of 0 or less are skipped but still counted for progress.
        if (update.lfCode > 0) {
            const QByteArray key = mergeKey(update);
            const auto found = index.constFind(key);
            if (found != index.cend()) {
                TPlu& plu = mainPlus[*found];
                // Price mode keeps every other field of the main line.
                if (mode == Mode::Price)
                    plu.unitPrice = update.unitPrice;
                else
                    plu = update;
                // The rewritten line takes the TAB form of format, so columns beyond 19 of the
                // main line are dropped.
                lines[*found] = TxpLine::format(plu);
                ++result.replaced;
            } else {
                // An appended line keeps the update's own text when one is given.
                const QByteArray line = u < updateLines.size() ? updateLines[u] : TxpLine::format(update);
                // Indexing the new key makes a later update with the same key replace this
                // appended line.
                index.insert(key, lines.size());
                mainPlus.insert(lines.size(), update);
                lines.append(line);
                ++result.appended;
            }
        }
        // With 25 updates, progress is reported at 10, 20 and 25.
        if (progress && ((u + 1) % ProgressStep == 0 || u + 1 == total))
            progress(u + 1, total);
    }

    QByteArray text;
    for (const QByteArray& line : std::as_const(lines)) {
        text += line;
        // Every line, the last included, ends with CRLF; blank and unreadable main lines are
        // written back unchanged.
        text += "\r\n";
    }
    ImageFile::save(mainPath, text);
    return result;
}

} // namespace TxpMerge
