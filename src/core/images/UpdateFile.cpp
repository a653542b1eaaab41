/*
 * Reads an update file line by line into three parallel lists of PLUs, line numbers and texts, so
 * a PLU's index is also its line's index. read loads the file and hands the bytes to parse. Lines
 * that name no PLU stay as all-zero PLUs and add a message to problems. named drops those
 * placeholders afterwards.
 */
#include "UpdateFile.h"

#include "DataText.h"
#include "ImageBuildError.h"
#include "TxpLine.h"

namespace UpdateFile {

namespace {

// Message key for a line that parses but has an LFCode of 0 or below; the trimmed line is its
// value.
constexpr char NotAPluLineKey[] = "sUpdateLineError";

} // namespace

QList<TPlu> Content::named() const
{
    QList<TPlu> out;
    out.reserve(plus.size());
    for (const TPlu& plu : plus) {
        if (plu.lfCode > 0)
            out.append(plu);
    }
    return out;
}

Content parse(QByteArrayView text, const QString& path, const ImageSettings& settings)
{
    Content content;
    DataText::forEachLine(text, [&](QByteArrayView line, qint64 number) {
        // plus grows by exactly one per line read, so its size counts the lines kept.
        if (content.plus.size() >= MaxLines) {
            // The lines beyond are not read: said once, at the first of them.
            if (content.plus.size() == MaxLines && number == MaxLines + 1)
                content.problems.append(ImageBuildError(path, number, "sTooManyPlu", QByteArray::number(MaxLines)).message());
            return;
        }
        content.lineNumbers.append(number);
        content.lines.append(line.toByteArray());
        const QByteArrayView trimmed = DataText::trimmedView(line);
        // A blank or whitespace-only line keeps its place as an empty PLU and reports no problem.
        if (trimmed.isEmpty()) {
            content.plus.append(TPlu());
            return;
        }
        try {
            TPlu plu = TxpLine::parse(line, settings, path, number);
            if (plu.lfCode > 0) {
                content.plus.append(std::move(plu));
                return;
            }
            content.problems.append(ImageBuildError(path, number, NotAPluLineKey, trimmed.toByteArray()).message());
        } catch (const ImageBuildError& error) {
            content.problems.append(error.message());
        }
        // Reached after a problem in either branch, so each reported line still gets its
        // placeholder and the lists stay in step.
        content.plus.append(TPlu());
    });
    return content;
}

Content read(const QString& path, const ImageSettings& settings)
{
    return parse(DataText::readFile(path), path, settings);
}

} // namespace UpdateFile
