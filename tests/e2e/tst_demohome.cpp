/*
 * Checks DemoHome: what prepare writes into a new home, and that a second prepare keeps the user's
 * changes. The written home has settings, two scale lists (network and serial), and PLU, message
 * and label files. The tests also feed each demo scale's simulator arguments to SimOptions::parse,
 * which must accept them with a valid configuration. A home where the work folder cannot be made
 * must fail with an error naming it.
 */
#include "SimOptions.h"
#include "TempHome.h"

#include "app/DemoHome.h"
#include "config/IniFile.h"
#include "scalelist/ScaleListDocument.h"
#include "scalelist/TMachineList.h"

#include <QTest>

using namespace ScaleListLayout;

// The demo home: written once, never over the user's changes; its list names four scales whose
// simulator command lines the simulator accepts.
class TestDemoHome : public QObject
{
    Q_OBJECT
private slots:
    void theDemoIsWrittenOnce()
    {
        TempHome home;
        QString error;
        // prepare returns false and fills error when it cannot write the home.
        QVERIFY2(DemoHome::prepare(home.path(), &error), qPrintable(error));

        const IniFile settings(home.file("SYSTEM.CFG"));
        QCOMPARE(settings.readString("TESSRA", "WorkDir"), QByteArray("work"));
        // The startup list is found through SYSTEM.CFG and its WorkDir, giving work/DEMO.L32.
        const QString list = ScaleListDocument::startupFile(settings, QString(), home.path());
        QCOMPARE(list, home.file("work/DEMO.L32"));

        TMachineList machines;
        QVERIFY(machines.Load(list));
        QStringList addresses;
        for (int i = 0; i < machines.Count(); ++i) {
            // Rows without an address are passed over; only addressed rows are checked and
            // collected.
            if (machines.Item(i)->Columns.hasAddress()) {
                addresses.append(QString::fromLatin1(machines.Item(i)->Address()));
                QCOMPARE(machines.Item(i)->Column(ColSelectionMark), QByteArray("Y"));
                QCOMPARE(machines.Item(i)->Column(ColPluFile), QByteArray(DemoHome::PluFile));
                QCOMPARE(machines.Item(i)->Column(ColLabelFormat1), QByteArray(DemoHome::LabelFile));
            }
        }
        QCOMPARE(addresses, (QStringList { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5" }));

        // The second list: the scales of the serial line, which the link's COM1 reaches.
        TMachineList serial;
        QVERIFY(serial.Load(home.file("work/SERIAL.L32")));
        QStringList serialNumbers;
        for (int i = 0; i < serial.Count(); ++i) {
            if (serial.Item(i)->Columns.hasAddress())
                serialNumbers.append(QString::fromLatin1(serial.Item(i)->Address()));
        }
        QCOMPARE(serialNumbers, (QStringList { "30001", "30002", "30003" }));
        QCOMPARE(settings.readInteger("Comm", "Port", 0), DemoHome::SerialPort);
        QCOMPARE(settings.readString("Comm", "COM1 Device"), DemoHome::pcLine(home.path()).toUtf8());

        const QList<QByteArray> plus = home.read("work/DEMO.TXP").split('\n');
        // Eighteen tabs means the first PLU line has nineteen fields.
        QCOMPARE(plus.first().count('\t'), 18);
        // The message file's line count must be a multiple of eight.
        QCOMPARE(home.read("work/DEMO.MSG").count('\n') % 8, 0);
        const QByteArray label = home.read("work/" + QString::fromLatin1(DemoHome::LabelFile));
        QVERIFY(label.startsWith("AL\x06"));
        // 2 + 504 + 8 + 384 / 8 * 240 = 2 + 504 + 8 + 11520 = 12034 bytes.
        QCOMPARE(label.size(), 2 + 504 + 8 + 384 / 8 * 240);

        // Both a data file and a setting are changed; the second prepare at 453 must leave both as
        // the user left them.
        home.write("work/DEMO.TXP", "changed\r\n");
        IniFile(home.file("SYSTEM.CFG")).writeString("TESSRA", "WorkDir", "elsewhere");
        QVERIFY(DemoHome::prepare(home.path(), &error));
        QCOMPARE(home.read("work/DEMO.TXP"), QByteArray("changed\r\n"));
        QCOMPARE(IniFile(home.file("SYSTEM.CFG")).readString("TESSRA", "WorkDir"), QByteArray("elsewhere"));
    }

    void everyDemoScaleIsOneTheSimulatorCanBe()
    {
        TempHome home;
        const QList<DemoHome::Scale> scales = DemoHome::scales();
        QSet<QByteArray> kinds;
        QSet<QByteArray> classes;
        for (const DemoHome::Scale& scale : scales) {
            QString error;
            const std::optional<SimOptions> options =
                SimOptions::parse(QStringList { "tessra-scale-sim" } + DemoHome::simulatorArguments(scale, home.path()), &error);
            QVERIFY2(options, qPrintable(error));
            QVERIFY2(options->config.validate().isEmpty(), qPrintable(options->config.validate()));
            // The simulator's first UDP endpoint must be the scale's own address.
            QCOMPARE(options->udp.first().first.toString().toLatin1(), scale.Address);
            kinds.insert(scale.Kind);
            classes.insert(scale.PluClass);
        }
        // The demo scales cover three distinct kinds and three distinct PLU classes.
        QCOMPARE(kinds.size(), 3);
        QCOMPARE(classes.size(), 3);

        QString error;
        const std::optional<SimOptions> serial =
            SimOptions::parse(QStringList { "tessra-scale-sim" } + DemoHome::serialSimulatorArguments(home.path()), &error);
        QVERIFY2(serial, qPrintable(error));
        QCOMPARE(serial->serialNumbers, (QList<qint32> { 30001, 30002, 30003 }));
        QCOMPARE(serial->serialDevice, DemoHome::scaleLine(home.path()));
        // The serial line is two raw pty endpoints with echo off, linked at the PC-side and
        // scale-side paths.
        QCOMPARE(DemoHome::serialLineArguments(home.path()).join(QLatin1Char(' ')),
                 QStringLiteral("pty,raw,echo=0,link=%1 pty,raw,echo=0,link=%2").arg(DemoHome::pcLine(home.path()), DemoHome::scaleLine(home.path())));
    }

    void aFolderThatCannotBeWrittenIsTold()
    {
        TempHome home;
        // A plain file named "work" stands where the work folder must go, so prepare cannot make
        // the folder.
        home.write("work", "a file where the work folder belongs");
        QString error;
        QVERIFY(!DemoHome::prepare(home.path(), &error));
        QVERIFY(error.contains(QStringLiteral("work")));
    }
};

QTEST_GUILESS_MAIN(TestDemoHome)
#include "tst_demohome.moc"
