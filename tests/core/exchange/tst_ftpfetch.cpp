/*
 * Runs FtpFetch against a local FTP server process that serves plu/shop.TXP and plu/raw.bin from a
 * temporary home. The tests check the fetched bytes, the transfer type sent, the status lines,
 * each kind of failure and the off switch, and they read ExchangeSettings from SYSTEM.CFG.
 * initTestCase starts the one server that every test uses, or skips them all when it cannot run.
 * settings() points at that server, and each test changes only the fields it examines.
 */
#include "config/IniFile.h"
#include "config/LanguageTable.h"
#include "config/PasswordCipher.h"
#include "exchange/FtpFetch.h"
#include "status/StatusSink.h"

#include "FtpServerProcess.h"
#include "TempHome.h"

#include <QTest>

namespace {

// Collects each AddLine text so tests can compare the status lines in order; counts are ignored.
struct Lines : StatusLines {
    QStringList lines;
    void AddLine(const QString& line) override { lines.append(line); }
    void ShowCount(const QString&, int, int) override {}
};

// Holds every byte value 0 to 255 followed by LF line ends, so any change made in transfer shows
// as a difference.
const QByteArray BinaryBytes = [] {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes + "a\nb\n";
}();

} // namespace

class TestFtpFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fetches_data();
    void fetches();
    void reportsEachFailure_data();
    void reportsEachFailure();
    void doesNothingWhenOff();
    void readsTheSettings();

private:
    ExchangeSettings settings() const;

    TempHome FServerHome;
    std::unique_ptr<FtpServerProcess> FServer;
};

void TestFtpFetch::initTestCase()
{
    FServerHome.write(QStringLiteral("plu/shop.TXP"), "1\tApple\n2\tPear\n");
    FServerHome.write(QStringLiteral("plu/raw.bin"), BinaryBytes);
    FServer = std::make_unique<FtpServerProcess>(FServerHome.path(), "shop", "s3cret");
    if (!FServer->unavailable().isEmpty())
        QSKIP(qPrintable(FServer->unavailable()));
}

ExchangeSettings TestFtpFetch::settings() const
{
    ExchangeSettings s;
    s.UseFtp = true;
    s.FtpHost = "127.0.0.1";
    s.FtpPort = FServer->port();
    s.FtpUser = "shop";
    s.FtpPassword = "s3cret";
    s.FtpDir = "/plu";
    return s;
}

void TestFtpFetch::fetches_data()
{
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("binary keeps every byte") << true << QByteArray("raw.bin") << BinaryBytes;
    QTest::newRow("ASCII") << false << QByteArray("shop.TXP") << QByteArray("1\tApple\n2\tPear\n");
}

void TestFtpFetch::fetches()
{
    QFETCH(bool, binary);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    TempHome home;
    ExchangeSettings s = settings();
    s.FtpBinaryMode = binary;
    // Empties the server log so the checks below see only this row's commands.
    FServer->takeLog();
    Lines status;
    // The work folder is given with a trailing slash, and the file lands at work/ plus the name.
    FtpFetch ftp(s, home.file(QStringLiteral("work/")), status);
    QVERIFY(ftp.FtpConnect());
    QVERIFY(ftp.FtpGet(name));
    QVERIFY(ftp.FtpGet({}));
    ftp.FtpDisconnect();
    QCOMPARE(home.read(QStringLiteral("work/") + QString::fromLatin1(name)), expected);
    QByteArray log;
    // The server writes its log on its own, so the text is gathered across retries until RETR
    // appears.
    QTRY_VERIFY((log += FServer->takeLog()).contains("RETR"));
    QVERIFY2(log.contains(binary ? "<- TYPE I" : "<- TYPE A"), log.constData());
    // Three lines are expected: connect, change directory, and the get line with %s replaced by
    // the file name.
    QCOMPARE(status.lines, QStringList({ GetLangText("sConnectTo") + QStringLiteral("127.0.0.1..."),
                                         GetLangText("sChangeTo") + QStringLiteral("/plu..."),
                                         GetLangText("sGetFromServer").replace(QStringLiteral("%s"), QString::fromLatin1(name)) }));
}

// Each row names the stage expected to fail and the language key that the last status line starts
// with.
void TestFtpFetch::reportsEachFailure_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("dir");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<FtpFetch::Failure>("failure");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("wrong password") << QByteArray("wrong") << QByteArray("/plu") << QByteArray() << FtpFetch::Failure::Connect
                                    << QByteArray("sCanNotConnectToServer");
    QTest::newRow("missing directory") << QByteArray("s3cret") << QByteArray("/nothere") << QByteArray()
                                       << FtpFetch::Failure::Directory << QByteArray("sCanNotChangeToThisDirectory");
    QTest::newRow("missing file") << QByteArray("s3cret") << QByteArray("/plu") << QByteArray("none.TXP") << FtpFetch::Failure::Get
                                  << QByteArray("sCanNotGetFromServer");
    // A name reaching out of the directory is refused as a get failure.
    QTest::newRow("name with a folder") << QByteArray("s3cret") << QByteArray("/plu") << QByteArray("../shop.TXP")
                                        << FtpFetch::Failure::Get << QByteArray("sCanNotGetFromServer");
}

void TestFtpFetch::reportsEachFailure()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, dir);
    QFETCH(QByteArray, name);
    QFETCH(FtpFetch::Failure, failure);
    QFETCH(QByteArray, key);
    TempHome home;
    // A failed fetch leaves the file of the work directory as it was.
    home.write(QStringLiteral("work/none.TXP"), "old");
    ExchangeSettings s = settings();
    s.FtpPassword = password;
    s.FtpDir = dir;
    Lines status;
    FtpFetch ftp(s, home.file(QStringLiteral("work/")), status);
    const bool connected = ftp.FtpConnect();
    // Connecting covers both login and the directory change, so only the get rows connect.
    QCOMPARE(connected, failure == FtpFetch::Failure::Get);
    if (connected)
        QVERIFY(!ftp.FtpGet(name));
    QCOMPARE(ftp.lastFailure(), failure);
    QVERIFY2(status.lines.last().startsWith(GetLangText(key)), qPrintable(status.lines.join(u'\n')));
    QCOMPARE(home.read(QStringLiteral("work/none.TXP")), QByteArray("old"));
    // No second file appears in the work folder.
    QCOMPARE(QDir(home.file(QStringLiteral("work"))).entryList(QDir::Files), QStringList { QStringLiteral("none.TXP") });
}

// With UseFtp off, both calls report success while showing nothing and fetching no file.
void TestFtpFetch::doesNothingWhenOff()
{
    TempHome home;
    ExchangeSettings s = settings();
    s.UseFtp = false;
    Lines status;
    FtpFetch ftp(s, home.path(), status);
    QVERIFY(ftp.FtpConnect());
    QVERIFY(ftp.FtpGet("shop.TXP"));
    QVERIFY(status.lines.isEmpty());
    QVERIFY(!QFile::exists(home.file(QStringLiteral("shop.TXP"))));
}

void TestFtpFetch::readsTheSettings()
{
    TempHome home;
    // The values test the fallbacks. A blank Host gives localhost, Port 2x1 is not a number and
    // gives 21, and a missing user gives anonymous. Pass holds the stored form, which deciphers to
    // s3cret9.
    home.write(QStringLiteral("SYSTEM.CFG"), "[FTP]\r\nUseFtp=1\r\nHost= \r\nPort=2x1\r\nPass=" + PasswordCipher::storedForm("s3cret9").value()
                                                 + "\r\nDir=/plu\r\nBinary Mode=1\r\n[TCPIP]\r\nUseTCPIP=1\r\nAddress=10.0.0.9\r\nPort=6001\r\n");
    ExchangeSettings s = ExchangeSettings::read(IniFile(home.file(QStringLiteral("SYSTEM.CFG"))));
    QVERIFY(s.UseFtp);
    QCOMPARE(s.FtpHost, QByteArray("localhost"));
    QCOMPARE(s.FtpPort, quint16(21));
    QCOMPARE(s.FtpUser, QByteArray("anonymous"));
    QCOMPARE(s.FtpPassword, QByteArray("s3cret9"));
    QCOMPARE(s.FtpDir, QByteArray("/plu"));
    QVERIFY(s.FtpBinaryMode);
    QVERIFY(s.UseTCPIP);
    QCOMPARE(s.Address, QByteArray("10.0.0.9"));
    QCOMPARE(s.Port, quint16(6001));

    // A value that does not decipher gives an empty password.
    home.write(QStringLiteral("SYSTEM.CFG"), "[FTP]\r\nPass=secret\r\n");
    // With no TCPIP section, UseTCPIP is off and the port falls back to 5001.
    s = ExchangeSettings::read(IniFile(home.file(QStringLiteral("SYSTEM.CFG"))));
    QCOMPARE(s.FtpPassword, QByteArray());
    QVERIFY(!s.UseTCPIP);
    QCOMPARE(s.Port, quint16(5001));
}

QTEST_GUILESS_MAIN(TestFtpFetch)
#include "tst_ftpfetch.moc"
