/*
 * Builds the unread sales account and the security log page that a simulated scale starts with.
 * generate() fills 128-byte records from a seeded Mersenne Twister. It writes numbers as packed
 * BCD through putBcd() and bcdByte(), and times through putTime(). readFile() splits a --sales
 * file into records. prepare() puts the file's records first and the generated ones after, checks
 * the total against the scale's capacity, and appends them to the scale's data;
 * prepareSecurityLog() loads a page. Both leave the data alone when the state directory already
 * holds the matching file.
 */
#include "SimSales.h"

#include "ScaleConfig.h"
#include "ScaleDevice.h"
#include "SimOptions.h"

#include <QDir>
#include <QFile>

#include <array>
#include <random>

namespace {

// Size of every sale record; readFile() rejects a file whose length is not a multiple of it.
constexpr int RecordSize = 128;

struct Article {
    const char* name;
    int unit; // the weight unit number
    int minPrice; // unit price range in cents
    int maxPrice;
};

// Articles are drawn at random, and the index also gives the article number 100 + index written at
// offset 3. Units of 9 or more are sold by the piece, the rest by weight.
constexpr std::array<Article, 12> Articles { {
    { "Apples", 4, 199, 399 },
    { "Bananas", 4, 129, 249 },
    { "Cherry tomatoes", 4, 499, 899 },
    { "Beef mince", 4, 899, 1499 },
    { "Salmon fillet", 4, 1999, 3299 },
    { "Cheddar", 3, 149, 299 },
    { "Olives", 2, 39, 79 },
    { "Walnuts", 1, 2, 4 },
    { "Pork ribs", 6, 499, 799 },
    { "Grapes", 5, 59, 99 },
    { "Sourdough rolls", 9, 59, 99 },
    { "Eggs", 9, 25, 45 },
} };

// Packs the last two decimal digits of value into one byte, tens in the high nibble: 37 gives
// 0x37, and 137 also gives 0x37.
char bcdByte(int value)
{
    return static_cast<char>((value / 10 % 10) << 4 | value % 10);
}

// Writes value as 2*bytes BCD digits, most significant byte first, dropping higher digits: 1234 in
// 3 bytes gives 00 12 34.
void putBcd(char* out, int bytes, qint64 value)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = bcdByte(static_cast<int>(value % 100));
        value /= 100;
    }
}

// Six bytes: month, day, hour, minute, a zero byte and the two-digit year, each in BCD.
void putTime(char* out, const QDate& day, int minuteOfDay)
{
    out[0] = bcdByte(day.month());
    out[1] = bcdByte(day.day());
    out[2] = bcdByte(minuteOfDay / 60);
    out[3] = bcdByte(minuteOfDay % 60);
    out[4] = 0;
    out[5] = bcdByte(day.year() % 100);
}

} // namespace

namespace SimSales {

QList<QByteArray> generate(int count, quint32 seed, const ScaleConfig& config, const QDate& today)
{
    // The generator depends only on the seed, so the same seed, count, config and day give
    // byte-identical records.
    std::mt19937 random(seed);
    auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Names fill at most 36 bytes from offset 32, and a nameWidth of zero or less also means 36.
    const int nameWidth = config.nameWidth > 0 ? qMin(config.nameWidth, 36) : 36;
    QList<QByteArray> records;
    records.reserve(count);
    constexpr int Opening = 8 * 60;
    constexpr int Closing = 22 * 60;
    for (int i = 0; i < count; ++i) {
        const int pick = between(0, static_cast<int>(Articles.size()) - 1);
        const Article& article = Articles[static_cast<size_t>(pick)];
        QByteArray record(RecordSize, '\0');
        char* r = record.data();
        const int unitPrice = between(article.minPrice, article.maxPrice);
        int weight = 0;
        int quantity = 1;
        qint64 total = 0;
        if (article.unit >= 9) {
            quantity = between(1, 12);
            total = qint64(unitPrice) * quantity;
        } else {
            // Raw weight in the unit's steps: grams for kg and lb (thousandths), tenths of an oz,
            // whole units of g, 10g and 100g.
            const bool thousandths = article.unit == 4 || article.unit == 6;
            weight = thousandths ? between(80, 2500) : article.unit == 5 ? between(20, 400) : between(1, 60);
            // Example: unit 4 with weight 1250 and unit price 299 gives amount 1.25 and total
            // qRound64(373.75) = 374.
            const double amount = thousandths ? weight / 1000.0 : article.unit == 5 ? weight / 10.0 : weight;
            total = qRound64(unitPrice * amount);
        }
        // Layout: bytes 0..2 hold a BCD value from 1 to 4, 3..5 the article number, 6..9 the unit
        // price, 10..14 the total, 15 a 1 or 2 in the high nibble with the unit in the low one,
        // 16..17 the raw weight high byte first (0 for counted goods), 18..23 and 25..30 the same
        // time, 31 the quantity, then the name; every other byte stays zero.
        putBcd(r + 0, 3, 1 + between(0, 3));
        putBcd(r + 3, 3, 100 + pick);
        putBcd(r + 6, 4, unitPrice);
        putBcd(r + 10, 5, total);
        r[15] = static_cast<char>(between(1, 2) << 4 | article.unit);
        r[16] = static_cast<char>(weight >> 8);
        r[17] = static_cast<char>(weight & 0xFF);
        // Spreads the sales evenly from 08:00 in record order without reaching 22:00: with count
        // 4, record 2 gets 480 + 2*840/4 = 900, which is 15:00.
        const int minute = Opening + static_cast<int>(qint64(i) * (Closing - Opening) / qMax(count, 1));
        putTime(r + 18, today, minute);
        putTime(r + 25, today, minute);
        r[31] = static_cast<char>(quantity);
        // leftJustified pads with spaces and truncates to nameWidth, so the replace keeps the
        // record at 128 bytes.
        record.replace(32, nameWidth, QByteArray(article.name).leftJustified(nameWidth, ' ', true));
        records.append(record);
    }
    return records;
}

// Appends to records rather than replacing them; an empty file adds nothing and succeeds.
bool readFile(const QString& path, QList<QByteArray>& records, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("--sales %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() % RecordSize != 0) {
        *error = QStringLiteral("--sales %1: %2 bytes is not a whole number of 128-byte records").arg(path).arg(bytes.size());
        return false;
    }
    for (qsizetype offset = 0; offset < bytes.size(); offset += RecordSize)
        records.append(bytes.mid(offset, RecordSize));
    return true;
}

bool prepare(const SimOptions& options, const ScaleConfig& config, const QString& stateDirectory, ScaleData& data, QString* error)
{
    // An existing sales.bin means the loaded state already holds the account, so neither source is
    // added.
    if (!stateDirectory.isEmpty() && QFile::exists(QDir(stateDirectory).filePath(QStringLiteral("sales.bin"))))
        return true;
    QList<QByteArray> records;
    if (!options.salesFile.isEmpty() && !readFile(options.salesFile, records, error))
        return false;
    if (options.makeSales > 0)
        records += generate(options.makeSales, options.seed + static_cast<quint32>(config.serialNo), config, QDate::currentDate());
    const int capacity = ScaleDevice::salesCapacity(config);
    // A negative capacity skips the check; otherwise nothing is added when the total exceeds it.
    if (capacity >= 0 && records.size() > capacity) {
        *error = QStringLiteral("%1 sale records do not fit the scale's account of %2").arg(records.size()).arg(capacity);
        return false;
    }
    // Appends to whatever account the data already holds.
    data.sales += records;
    return true;
}

bool prepareSecurityLog(const SimOptions& options, const QString& stateDirectory, ScaleData& data, QString* error)
{
    if (options.securityLogFile.isEmpty()
        || (!stateDirectory.isEmpty() && QFile::exists(QDir(stateDirectory).filePath(QStringLiteral("securitylog.bin")))))
        return true;
    QFile file(options.securityLogFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("--security-log %1: %2").arg(options.securityLogFile, file.errorString());
        return false;
    }
    // Reading one byte past the page size makes a longer file fail the size check, just as a
    // shorter one does.
    const QByteArray page = file.read(ScaleDevice::SecurityLogSize + 1);
    if (page.size() != ScaleDevice::SecurityLogSize) {
        *error = QStringLiteral("--security-log %1: not a page of %2 bytes").arg(options.securityLogFile).arg(ScaleDevice::SecurityLogSize);
        return false;
    }
    data.securityLog = page;
    return true;
}

} // namespace SimSales
