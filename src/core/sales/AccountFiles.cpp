/*
 * Turns sales into tab-separated lines for the two account files and appends them under a mutex,
 * writing a header first when a file was missing or empty. line() builds both kinds of line the
 * same way; the text file gets compact date-times and the sheet file readable ones. A run starts
 * with startRun removing both files. A failed append cuts each opened file back to its earlier
 * size, so a scale's block is written whole or not at all.
 */
#include "AccountFiles.h"

#include "AccountTime.h"

#include "config/FileNames.h"
#include "config/TextRules.h"
#include "images/DataText.h"
#include "images/WeightUnits.h"

#include <QFile>
#include <QFileInfo>

namespace {

using DateFormat = QByteArray (*)(double);

// The name without blanks around it; a control byte inside it (a TAB, a line end from a damaged
// record) becomes a space, so every line keeps its thirteen columns.
QByteArray nameColumn(const QByteArray& name)
{
    QByteArray text = TextRules::trimmed(name);
    for (char& c : text) {
        if (TextRules::isBlank(c))
            c = ' ';
    }
    return text;
}

QByteArray line(const TNewAccount& a, int decimals, DateFormat formatDate)
{
    static const char HexDigits[] = "0123456789ABCDEF";
    // Units from PiecesGram up print the weight with no decimals; lower units go through
    // WeightUnits::formatWeight.
    const QByteArray weight = a.WeightUnit >= WeightUnits::PiecesGram ? DataText::formatFixed(a.Weight, 0, 0)
                                                                        : WeightUnits::formatWeight(a.WeightUnit, a.Weight);
    QByteArray text;
    text.reserve(160);
    text += a.ScaleId;
    text += '\t';
    text += QByteArray::number(a.user);
    text += '\t';
    text += QByteArray::number(a.lfcode);
    text += '\t';
    text += nameColumn(a.PluName);
    text += '\t';
    text += DataText::formatFixed(a.UnitPrice, 0, decimals);
    text += '\t';
    // The unit is written as one hex digit of its low four bits, e.g. unit 10 gives 'A'.
    text += HexDigits[a.WeightUnit & 0x0F];
    text += '\t';
    text += DataText::formatFixed(a.TotalPrice, 0, decimals);
    text += '\t';
    text += weight;
    text += '\t';
    // The date format passed in is the only difference between a text line and a sheet line.
    text += formatDate(a.saletime);
    text += '\t';
    text += QByteArray::number(a.rebate);
    text += '\t';
    text += formatDate(a.OnlineTime);
    text += '\t';
    text += QByteArray::number(a.quantity);
    text += '\t';
    text += QByteArray::number(a.Clerk);
    text += "\r\n";
    return text;
}

struct OpenFile {
    QFile file;
    qint64 sizeBefore = 0;
};

bool openForAppend(OpenFile& f, const QString& path, QString* error)
{
    f.file.setFileName(path);
    const QFileInfo info(path);
    // A path that exists but is not a regular file, such as a folder, is refused before any open
    // is tried.
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    if (!f.file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = QStringLiteral("%1: %2").arg(path, f.file.errorString());
        return false;
    }
    // The size at opening is what a failed append cuts the file back to; zero also means the
    // header is still to be written.
    f.sizeBefore = f.file.size();
    return true;
}

bool write(OpenFile& f, const QByteArray& bytes, QString* error)
{
    // A short write counts as a failure just as a reported error does; flush makes a write failure
    // show here instead of at close.
    if (f.file.write(bytes) != bytes.size() || !f.file.flush()) {
        *error = QStringLiteral("%1: %2").arg(f.file.fileName(), f.file.errorString());
        return false;
    }
    return true;
}

} // namespace

// Decimals are clamped to 0..2, so 5 gives 2 and -1 gives 0.
AccountFiles::AccountFiles(QString workDirectory, int priceDecimals)
    : FWorkDirectory(std::move(workDirectory))
    , FPriceDecimals(qBound(0, priceDecimals, 2))
{
}

QString AccountFiles::textPath() const
{
    return FileNames::findNoCase(FWorkDirectory, QLatin1String(TextName));
}

QString AccountFiles::sheetPath() const
{
    return FileNames::findNoCase(FWorkDirectory, QLatin1String(SheetName));
}

bool AccountFiles::startRun(QString* error)
{
    QMutexLocker lock(&FMutex);
    // Stops at the first file that exists but cannot be removed; a missing file is not an error.
    // error must point to a string, as in each method that fills it.
    for (const QString& path : { textPath(), sheetPath() }) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return false;
        }
    }
    return true;
}

void AccountLines::add(const TNewAccount& account, int priceDecimals)
{
    // Clamped again here because lines can be built without an AccountFiles.
    const int decimals = qBound(0, priceDecimals, 2);
    text += AccountFiles::textLine(account, decimals);
    sheet += AccountFiles::sheetLine(account, decimals);
}

bool AccountFiles::append(const QList<TNewAccount>& accounts, QString* error)
{
    AccountLines lines;
    for (const TNewAccount& account : accounts)
        lines.add(account, FPriceDecimals);
    return append(lines, error);
}

bool AccountFiles::append(const AccountLines& lines, QString* error)
{
    QMutexLocker lock(&FMutex);
    OpenFile files[2];
    const QByteArray* blocks[2] = { &lines.text, &lines.sheet };
    const QString paths[2] = { textPath(), sheetPath() };
    bool ok = true;
    // The loop stops at the first failure, so when the text file fails, the sheet file is never
    // opened.
    for (int i = 0; i < 2 && ok; ++i) {
        ok = openForAppend(files[i], paths[i], error);
        if (ok && files[i].sizeBefore == 0)
            ok = write(files[i], headerLine(), error);
        ok = ok && write(files[i], *blocks[i], error);
    }
    // Only the files that were opened are cut back; error keeps the text of the first failure.
    if (!ok) {
        for (OpenFile& f : files) {
            if (f.file.isOpen())
                f.file.resize(f.sizeBefore);
        }
    }
    return ok;
}

QByteArray AccountFiles::headerLine()
{
    // The first four titles are padded with spaces to 14, 5, 7 and 15 characters; the header names
    // the same thirteen columns that line() writes.
    return QByteArray("ScaleId").leftJustified(14, ' ') + '\t' + QByteArray("User").leftJustified(5, ' ') + '\t'
        + QByteArray("LF").leftJustified(7, ' ') + '\t' + QByteArray("PluName").leftJustified(15, ' ')
        + "\tUtPric\tWeiUt\tTotPric\tWeight\tSaleTime\tRebate\tLinTime\tQuanti\tClerk\r\n";
}

QByteArray AccountFiles::textLine(const TNewAccount& account, int priceDecimals)
{
    return line(account, priceDecimals, AccountTime::formatCompact);
}

QByteArray AccountFiles::sheetLine(const TNewAccount& account, int priceDecimals)
{
    return line(account, priceDecimals, AccountTime::formatDatabase);
}
