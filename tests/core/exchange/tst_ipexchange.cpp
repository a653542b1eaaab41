/*
 * Tests the shop-server exchange over TCP. ExchangeMessage frames each message as a four-character
 * length counting the whole message, a four-character code and the text. ExchangeRecords lays out
 * PLU records, acknowledgements, update file names and sale lines. IPExchangeData runs a session
 * against a ShopServer on a local port. The sessions shown open with code 201, take PLU texts into
 * .TXU files in the work folder and answer each with 202, then send a title and the pending sales
 * as 210 and close with 220. Sales come from a SalesWriter over a database that insertSales fills,
 * and an answered sale is not sent again.
 */
#include "../sales/SalesFixture.h"

#include "config/LanguageTable.h"
#include "exchange/ExchangeMessage.h"
#include "exchange/ExchangeRecords.h"
#include "exchange/IPExchangeData.h"
#include "images/TxpLine.h"
#include "sales/AccountTime.h"
#include "sales/SalesWriter.h"
#include "status/StatusSink.h"
#include "workflow/StopToken.h"

#include "ShopServer.h"
#include "TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>

#include <thread>

// Lets QList<TIPData> serve as a QTest data column.
Q_DECLARE_METATYPE(QList<TIPData>)

namespace {

// Records status lines, writing a count as (n) when there is no total and as (n/total) otherwise,
// so tests can look up exact texts.
struct Lines : StatusLines {
    QStringList lines;
    void AddLine(const QString& line) override { lines.append(line); }
    void ShowCount(const QString& text, int n, int total) override
    {
        lines.append(text + (total < 1 ? QStringLiteral("(%1)").arg(n) : QStringLiteral("(%1/%2)").arg(n).arg(total)));
    }
    bool has(const QString& text) const { return lines.contains(text); }
};

// A 110 text: characters 2..3 name the file, then the 36-character name and the fields.
QByteArray pluText(const QByteArray& head, const QByteArray& lfCode = "  1234")
{
    // Fields by width: lfCode 6, item code 10 (88), barcode type 2 (7), unit price 8 (350), weight
    // unit 1 and department 2. Then come tare 6 (0.05), shelf time 3 (10), a 1-wide and a 6-wide
    // zero field, tolerance 2, the two message numbers and the label type with 3 each, and rebate
    // 3.
    return head + QByteArray("Apple").leftJustified(36, ' ') + lfCode + "0000000088" + "07" + "00000350" + "4" + "01"
        + " 0.050" + "010" + "0" + " 0.000" + "05" + "001" + "002" + "003" + "010";
}

// The TPlu that pluText is expected to give, with lfCode matching the code placed in the text.
TPlu expectedApple(qint32 lfCode = 1234)
{
    TPlu plu;
    plu.name = "Apple";
    plu.lfCode = lfCode;
    plu.itemCode = "88";
    plu.barcodeType = 7;
    plu.unitPrice = 350;
    plu.weightUnit = 4;
    plu.department = 1;
    plu.tare = 0.05;
    plu.shelfTime = 10;
    plu.tolerance = 5;
    plu.messageNumber = 1;
    plu.secondMessageNumber = 2;
    plu.labelType = 3;
    plu.rebate = 10;
    return plu;
}

SaleFixtureRow sale(const QByteArray& scale, int lfcode)
{
    SaleFixtureRow row;
    row.scale = scale;
    row.lfcode = lfcode;
    return row;
}

ExchangeSettings serverAt(quint16 port)
{
    ExchangeSettings settings;
    settings.UseTCPIP = true;
    settings.Port = port;
    return settings;
}

// Lists every file below folder, hidden and system ones included, relative and sorted, so an empty
// result proves nothing was written.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

class TestIPExchange : public QObject
{
    Q_OBJECT

private slots:
    void parsesWhatArrived_data();
    void parsesWhatArrived();
    void readsThePluRecord();
    void namesOnlyLettersAndDigits_data();
    void namesOnlyLettersAndDigits();
    void formatsTheSaleLine();

    void exchangesPlusAndSales_data();
    void exchangesPlusAndSales();
    void endsWhenTheServerIsSilent();
    void endsOnTheStopFlag();
    void hostileNamesWriteNothingOutside();
    void brokenExchangeLeavesTheRestForTheNext();
    void doesNothingWhenOff();
    void newMarkSkipsSalesStoredBefore();
};

void TestIPExchange::parsesWhatArrived_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QList<TIPData>>("messages");
    QTest::addColumn<int>("consumed");

    // The header is eight characters: the length, then the code. "   8 120" is a bare header of
    // length 8, and the acknowledgement is those 8 plus its 14 text characters, 22.
    const TIPData end { 8, 120, {} };
    const TIPData ack { 22, 202, "0110  12340000" };
    QTest::newRow("one") << QByteArray("   8 120") << QList<TIPData> { end } << 8;
    // Both messages are whole, so 22 + 8 = 30 bytes are consumed.
    QTest::newRow("two in one read") << QByteArray("  22 2020110  12340000   8 120") << QList<TIPData> { ack, end } << 30;
    // A header or a text that has not fully arrived consumes nothing.
    QTest::newRow("header cut") << QByteArray("   8 1") << QList<TIPData> {} << 0;
    QTest::newRow("text cut") << QByteArray("  22 2020110") << QList<TIPData> {} << 0;
    // Only the whole first message is taken; the cut second one is left unconsumed.
    QTest::newRow("whole and cut") << QByteArray("   8 120  22 202") << QList<TIPData> { end } << 8;
    // A length that cannot split makes the rest one message, read as its header says.
    QTest::newRow("length not a number") << QByteArray("abcd 110text   8 120") << QList<TIPData> { { 0, 110, "text   8 120" } } << 20;
    QTest::newRow("length too small") << QByteArray("   3  99xy") << QList<TIPData> { { 3, 99, "xy" } } << 10;
    // Unlike the text-cut row, a length of 999 does not wait: the nine bytes there are taken as
    // one message.
    QTest::newRow("length too large") << QByteArray(" 999 110x") << QList<TIPData> { { 999, 110, "x" } } << 9;
    // A code that is not a number reads as 0.
    QTest::newRow("code not a number") << QByteArray("  10 1x0ab") << QList<TIPData> { { 10, 0, "ab" } } << 10;
}

void TestIPExchange::parsesWhatArrived()
{
    QFETCH(QByteArray, received);
    QFETCH(QList<TIPData>, messages);
    QFETCH(int, consumed);
    const ExchangeMessage::Parsed parsed = ExchangeMessage::parse(received);
    QCOMPARE(parsed.messages, messages);
    QCOMPARE(parsed.consumed, consumed);
}

void TestIPExchange::readsThePluRecord()
{
    QCOMPARE(ExchangeRecords::pluRecord(pluText("X01")), expectedApple());
    // The acknowledgement text is 0110, then the lfCode right-aligned in six characters, then
    // 0000. format adds the length 22 and the code 202.
    QCOMPARE(ExchangeMessage::format(202, ExchangeRecords::pluAcknowledgement(1234)), QByteArray("  22 2020110  12340000"));

    // A short text leaves the missing fields 0; control bytes in the name stay on one line.
    TPlu shortOne;
    shortOne.name = "Pear a b";
    shortOne.lfCode = 12;
    // Tab and CR in the name become blanks, and lfCode "    12" reads as 12. The text ends there,
    // so the later fields stay 0.
    QCOMPARE(ExchangeRecords::pluRecord(QByteArray("X02") + QByteArray("Pear\ta\rb").leftJustified(36, ' ') + "    12"), shortOne);
    // A text with nothing after its head gives a default TPlu.
    QCOMPARE(ExchangeRecords::pluRecord("X"), TPlu {});
}

void TestIPExchange::namesOnlyLettersAndDigits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("digits") << QByteArray("X01") << QByteArray("01.TXU");
    // Letters keep their case in the file name.
    QTest::newRow("letters") << QByteArray("xAb") << QByteArray("Ab.TXU");
    QTest::newRow("separator and dot") << QByteArray("X/.") << QByteArray();
    QTest::newRow("dots") << QByteArray("X..") << QByteArray();
    QTest::newRow("backslash") << QByteArray("X\\a") << QByteArray();
    QTest::newRow("blank") << QByteArray("X 1") << QByteArray();
    // The length 3 keeps the NUL, which would otherwise end the literal early.
    QTest::newRow("NUL") << QByteArray("X\0" "1", 3) << QByteArray();
    QTest::newRow("high byte") << QByteArray("X\xb0\xa1") << QByteArray();
    // Fewer than three bytes leave no name to take.
    QTest::newRow("short") << QByteArray("X0") << QByteArray();
}

void TestIPExchange::namesOnlyLettersAndDigits()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, name);
    // A refused name turns empty through value_or, matching the empty expected names.
    QCOMPARE(ExchangeRecords::updateFileName(text).value_or(QByteArray()), name);
}

void TestIPExchange::formatsTheSaleLine()
{
    TNewAccount sale;
    sale.ScaleId = "192.168.1.20";
    sale.user = 3;
    sale.lfcode = 1001;
    sale.UnitPrice = 3.5;
    sale.WeightUnit = 4;
    sale.TotalPrice = 1234.567;
    sale.Weight = 0.352;
    sale.saletime = AccountTime::fromDateTime(QDateTime(QDate(2024, 3, 15), QTime(10, 5, 7)));
    sale.rebate = 12;
    QCOMPARE(ExchangeRecords::saleText(sale, 2), QByteArray("-1062731500") + "     3" + "  1001" + "     350" + "4" + "    123457"
                                                     + " 0.352" + "20240315100507" + "12" + "18991230000000");
    sale.ScaleId = "12345";
    sale.WeightUnit = 11;
    sale.Weight = 3;
    // With 0, the unit price 3.5 rounds to 4 and the weight unit 11 takes one character, b. An id
    // that is not a dotted address is right-aligned in eight characters.
    QCOMPARE(ExchangeRecords::saleText(sale, 0).mid(0, 29), QByteArray("   12345     3  1001       4b"));
    // Here the weight 3 is written as 3.0 in six characters.
    QCOMPARE(ExchangeRecords::saleText(sale, 0).mid(39, 6), QByteArray("   3.0"));
    QVERIFY(ExchangeRecords::titleText().startsWith("ScaleId       \tUser \tLF"));
    // The title is one line of tab-separated headers.
    QVERIFY(!ExchangeRecords::titleText().contains('\n'));
}

void TestIPExchange::exchangesPlusAndSales_data()
{
    // Each mode delivers the same messages in different reads, so parsing must join and split them
    // alike.
    QTest::addColumn<ShopServer::Mode>("mode");
    QTest::newRow("one message a read") << ShopServer::Mode::Normal;
    QTest::newRow("all messages in one read") << ShopServer::Mode::Merged;
    QTest::newRow("messages in parts") << ShopServer::Mode::Split;
}

void TestIPExchange::exchangesPlusAndSales()
{
    QFETCH(ShopServer::Mode, mode);
    TempHome home;
    const QString database = home.file(QStringLiteral("DB/TESSRA.db"));
    // The two scale addresses differ by one, so their sale lines start with -1062731500 and
    // -1062731499.
    insertSales(database, { sale("192.168.1.20", 1001), sale("192.168.1.21", 1002) });
    SalesWriter writer(database, 0);
    // Two texts name file 01 and one names ab, so 01.TXU gets two lines in order and ab.TXU gets
    // one, each ending in CRLF.
    ShopServer server({ pluText("X01"), pluText("X01", "  1235"), pluText("Xab", "    77") }, mode);

    Lines status;
    IPExchangeData exchange(serverAt(server.port()), home.file(QStringLiteral("work/")), &writer, 2, status);
    QCOMPARE(exchange.run(), IPExchangeData::Outcome::Done);

    QCOMPARE(home.read(QStringLiteral("work/01.TXU")),
             TxpLine::format(expectedApple()) + "\r\n" + TxpLine::format(expectedApple(1235)) + "\r\n");
    QCOMPARE(home.read(QStringLiteral("work/ab.TXU")), TxpLine::format(expectedApple(77)) + "\r\n");
    QCOMPARE(exchange.plusReceived(), 3);

    // The server runs apart from this thread, so the test waits for it to finish before reading
    // what it got.
    QTRY_VERIFY(server.finished());
    const QList<ShopServer::Message> acks = server.received(202);
    QCOMPARE(acks.size(), 3);
    QCOMPARE(acks.at(0).text, QByteArray("0110  12340000"));
    // The third answer carries lfCode 77 right-aligned: 0110    770000.
    QCOMPARE(acks.at(2).text, QByteArray("0110    770000"));
    const QList<ShopServer::Message> sales = server.received(210);
    // There are three 210 messages: the title, then the two sales.
    QCOMPARE(sales.size(), 3);
    QCOMPARE(sales.at(0).text, ExchangeRecords::titleText());
    QVERIFY(sales.at(1).text.startsWith("-1062731500     0  1001     250"));
    QVERIFY(sales.at(2).text.startsWith("-1062731499     0  1002"));
    QCOMPARE(server.received().first().code, 201);
    QCOMPARE(server.received().last().code, 220);
    QCOMPARE(exchange.salesSent(), 2);
    QVERIFY(status.has(GetLangText("sReceivePLUFromServer") + QStringLiteral("(4)")));
    // The sales count (3/3) takes in the title with the two sales.
    QVERIFY(status.has(GetLangText("sTransferAccountDataToServer") + QStringLiteral("(3/3)")));
    QCOMPARE(status.lines.last(), GetLangText("sDisconnectFromServer") + QStringLiteral("..."));
    // Both sales were answered, so none is pending afterwards.
    QVERIFY(writer.run([](SalesDatabase& db) { return db.shopServerPending(); }).get().isEmpty());
}

void TestIPExchange::endsWhenTheServerIsSilent()
{
    TempHome home;
    ShopServer server({}, ShopServer::Mode::Silent);
    Lines status;
    IPExchangeData exchange(serverAt(server.port()), home.path(), nullptr, 2, status);
    // A silent server must end the run as Failed once 300 ms pass without data.
    exchange.setReadBound(std::chrono::milliseconds(300));
    QCOMPARE(exchange.run(), IPExchangeData::Outcome::Failed);
    QCOMPARE(status.lines.last(), GetLangText("sReceivePLUFromServer") + QStringLiteral("...") + GetLangText("sError"));
    QCOMPARE(server.received(201).size(), 1);
    // No 220 close follows a failed receive.
    QVERIFY(server.received(220).isEmpty());
}

void TestIPExchange::endsOnTheStopFlag()
{
    TempHome home;
    ShopServer server({}, ShopServer::Mode::Silent);
    Lines status;
    StopToken stop;
    IPExchangeData exchange(serverAt(server.port()), home.path(), nullptr, 2, status, &stop);
    // An hour's bound leaves the stop token as the only way the run can end soon.
    exchange.setReadBound(std::chrono::hours(1));
    // Stop is requested only after the server saw the opening 201, so the run is already waiting
    // on its read.
    std::thread stopper([&] {
        while (server.received(201).isEmpty())
            QThread::msleep(5);
        stop.request();
    });
    QCOMPARE(exchange.run(), IPExchangeData::Outcome::Stopped);
    stopper.join();
}

void TestIPExchange::hostileNamesWriteNothingOutside()
{
    TempHome home;
    // Six texts whose names hold a separator, dots, a backslash, a NUL or a colon, or are too
    // short; each one is refused.
    ShopServer server({ pluText("X/."), pluText("X.."), pluText("X\\."), pluText(QByteArray("X\0" "1", 3)), pluText("X:a"), QByteArray("X") });
    Lines status;
    const QString work = home.file(QStringLiteral("shop/work/"));
    IPExchangeData exchange(serverAt(server.port()), work, nullptr, 2, status);
    QCOMPARE(exchange.run(), IPExchangeData::Outcome::Done);
    QCOMPARE(exchange.plusReceived(), 0);
    QCOMPARE(exchange.plusRefused(), 6);
    // No file appears anywhere under the home, and no text is acknowledged.
    QCOMPARE(filesUnder(home.path()), QStringList());
    QVERIFY(server.received(202).isEmpty());
}

void TestIPExchange::brokenExchangeLeavesTheRestForTheNext()
{
    TempHome home;
    const QString database = home.file(QStringLiteral("DB/TESSRA.db"));
    insertSales(database, { sale("1", 1), sale("2", 2), sale("3", 3) });
    SalesWriter writer(database, 0);
    Lines status;
    {
        // The title and the first sale are answered, then the connection drops.
        ShopServer server({}, ShopServer::Mode::Normal, 2);
        // The server drops after two answers, the title and the first sale, so one sale counts as
        // sent.
        IPExchangeData exchange(serverAt(server.port()), home.path(), &writer, 2, status);
        QCOMPARE(exchange.run(), IPExchangeData::Outcome::Failed);
        QCOMPARE(exchange.salesSent(), 1);
        QCOMPARE(status.lines.last(), GetLangText("sTransferAccountDataToServer") + QStringLiteral("...") + GetLangText("sError"));
    }
    // The same database meets a new server. Only sales 2 and 3 are still pending, and they are
    // sent after the title.
    ShopServer server({});
    IPExchangeData exchange(serverAt(server.port()), home.path(), &writer, 2, status);
    QCOMPARE(exchange.run(), IPExchangeData::Outcome::Done);
    QTRY_VERIFY(server.finished());
    const QList<ShopServer::Message> sales = server.received(210);
    QCOMPARE(sales.size(), 3);
    // A scale id of 2 is right-aligned in eight characters, followed by user 0 and lfcode 2.
    QVERIFY(sales.at(1).text.startsWith("       2     0     2"));
    QVERIFY(sales.at(2).text.startsWith("       3     0     3"));
}

void TestIPExchange::doesNothingWhenOff()
{
    TempHome home;
    ShopServer server({ pluText("X01") });
    ExchangeSettings settings = serverAt(server.port());
    settings.UseTCPIP = false;
    Lines status;
    IPExchangeData exchange(settings, home.path(), nullptr, 2, status);
    QCOMPARE(exchange.run(), IPExchangeData::Outcome::Off);
    QVERIFY(status.lines.isEmpty());
    QCOMPARE(filesUnder(home.path()), QStringList());
}

void TestIPExchange::newMarkSkipsSalesStoredBefore()
{
    TempHome home;
    const QString database = home.file(QStringLiteral("DB/TESSRA.db"));
    insertSales(database, { sale("1", 1), sale("2", 2) });
    {
        SQLite::Database db(database.toStdString(), SQLite::OPEN_READWRITE);
        // With ShopServerMark dropped a new mark is made. Sales 1 and 2, stored before it, must
        // not be pending; only sale 3, stored after, is.
        db.exec("drop table ShopServerMark");
    }
    insertSales(database, { sale("3", 3) });
    SalesDatabase reopened(database);
    const QList<ShopServerSale> pending = reopened.shopServerPending();
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first().account.lfcode, 3);
    // Acknowledging by id removes the sale from the pending list.
    reopened.shopServerAcknowledged(pending.first().id);
    QVERIFY(reopened.shopServerPending().isEmpty());
}

QTEST_GUILESS_MAIN(TestIPExchange)
#include "tst_ipexchange.moc"
