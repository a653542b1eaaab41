/*
 * Checks the exit codes of download-plu, update-plu, update-price and the two update image
 * builders, all run in process. One simulated UDP scale runs for the whole class and must stop
 * with status 0 at the end. Each data row writes SYSTEM.CFG and a one-line scale list pointing at
 * that scale, with a PLU file that is never created. It writes the update file the list names only
 * when the row gives bytes, then runs the command with --list. The builder test checks that
 * --class is required and that the built PLU.USR has a fixed size.
 */
#include "InProcessCli.h"
#include "ScaleListLine.h"
#include "SimProcess.h"
#include "TempHome.h"
#include "TestFiles.h"

#include <QTest>

#include <memory>

// The exit codes of download-plu, update-plu and update-price, and of the update image builders,
// for the cases their runs do not share with the other run commands.

class TestUpdateCommands : public QObject
{
    Q_OBJECT
    std::unique_ptr<SimProcess> FScale;

private slots:
    void initTestCase()
    {
        // The address matches the address field written into shop.L32 in exitCodes.
        FScale = SimProcess::udpScale("127.0.54.2", 7, "1024", "LB");
        QVERIFY(FScale);
    }
    void cleanupTestCase()
    {
        // Null when the start failed, which initTestCase has already reported; otherwise the scale
        // must stop with status 0.
        if (FScale)
            QCOMPARE(FScale->stop(), 0);
    }

    void exitCodes_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("updateFile");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QByteArray english = "[Comm]\r\nRetry delay=400\r\n[Language]\r\nCode=ENGLISH\r\nArea=ENGLISH\r\nlngstr=_en\r\n";
        // One PLU record for shop.TXU, the update file the list names; both update commands finish
        // with exit 0 on it.
        const QByteArray line = "7\tSeven\t7\t12\t7\t700\t4\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n";
        QTest::newRow("update-plu done") << english << line << QStringList { QStringLiteral("update-plu") } << 0 << QString();
        QTest::newRow("update-price done") << english << line << QStringList { QStringLiteral("update-price") } << 0 << QString();
        // Adding City=SZECHWAN makes update-plu refuse with exit 2 and a message naming the city.
        QTest::newRow("update-plu in Szechwan does nothing") << english + "City=SZECHWAN\r\n" << line << QStringList { QStringLiteral("update-plu") } << 2
                                                            << QStringLiteral("SZECHWAN");
        // An empty updateFile leaves shop.TXU unwritten, so update-price exits 1.
        QTest::newRow("update-price without its file") << english << QByteArray() << QStringList { QStringLiteral("update-price") } << 1
                                                      << QStringLiteral("No PLU file assigned");
        QTest::newRow("update-plu --auto without autowri.txm") << english << line
                                                              << QStringList { QStringLiteral("update-plu"), QStringLiteral("--auto") } << 1
                                                              << QStringLiteral("autowri.txm");
        // download-plu takes the list's PLU file, missing.TXP, which never exists, so it exits 1
        // even though shop.TXU is written.
        QTest::newRow("download-plu without its file") << english << line << QStringList { QStringLiteral("download-plu") } << 1
                                                      << QStringLiteral("No PLU file assigned");
    }
    void exitCodes()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, updateFile);
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        TempHome home;
        home.write("SYSTEM.CFG", settings);
        // pluFile names a file that is never written; updateFile names shop.TXU, which is written
        // below only when the row supplies bytes.
        home.write("shop.L32", scaleListLine(1, { .department = "D", .selectionMark = "Y", .labelScale = "L", .address = "127.0.54.2",
                                                 .pluFile = "missing.TXP", .updateFile = "shop.TXU" }));
        if (!updateFile.isEmpty())
            home.write("shop.TXU", updateFile);
        const CliRun run = runCliInProcess(home.path(), arguments + QStringList { QStringLiteral("--list"), home.file(QStringLiteral("shop.L32")) });
        // The message is searched in stdout and stderr together, since rows differ in where it
        // appears; an empty message always matches.
        QVERIFY2(run.code == code, qPrintable(run.out + run.err));
        QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
    }

    void buildersNeedTheClass()
    {
        TempHome home;
        home.write("u.TXU", "1\tOne\t1\t1\t7\t100\t4\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n");
        // Each builder runs twice on the same home. Without --class it exits 2; with --class 5120
        // it prints the PLU.USR path and writes a 261-byte file.
        for (const char* command : { "build-update-plu", "build-update-price" }) {
            const CliRun refused = runCliInProcess(home.path(), { QLatin1String(command), home.file(QStringLiteral("u.TXU")) });
            QCOMPARE(refused.code, 2);
            const CliRun built = runCliInProcess(home.path(), { QLatin1String(command), home.file(QStringLiteral("u.TXU")), QStringLiteral("--class"), QStringLiteral("5120") });
            QVERIFY2(built.code == 0, qPrintable(built.err));
            // The second builder rewrites the PLU.USR the first one left, so each size check
            // measures that builder's own output.
            QCOMPARE(built.out.trimmed(), home.file(QStringLiteral("PLU.USR")));
            QCOMPARE(QFileInfo(home.file(QStringLiteral("PLU.USR"))).size(), 261);
        }
    }
};

QTEST_MAIN(TestUpdateCommands)
#include "tst_updatecommands.moc"
