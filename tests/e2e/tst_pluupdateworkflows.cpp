#include "PluTable.h"
#include "RecordingInteraction.h"
#include "RecordingStatusSink.h"
#include "SimulatedNetwork.h"
#include "TempHome.h"
#include "TestImageSettings.h"
#include "WorkflowHarness.h"

#include "config/CodePage.h"
#include "config/LanguageTable.h"
#include "config/SystemSettings.h"
#include "images/Bcd.h"
#include "images/TxpLine.h"
#include "images/UpdateFile.h"
#include "scalelist/TFerrumTask.h"
#include "transfer/DownloadPluWorkflow.h"
#include "transfer/UpdatePluInTurn.h"
#include "transfer/UpdatePluWorkflow.h"
#include "transfer/UpdatePriceWorkflow.h"
#include "workflow/WorkflowContext.h"

#include <QFileInfo>
#include <QTest>

// "Download PLU", "Update PLU", "Update price" and "Update PLU in turn" in the test's own process
// against simulated scales reached over UDP: what each scale's PLU table holds afterwards, what
// the shop's main file holds, and which files a run keeps, moves or deletes.
namespace {

QByteArray txpLine(int lfCode, const QByteArray& name, int price)
{
    return QByteArray::number(lfCode) + "\t" + name + "\t" + QByteArray::number(lfCode) + "\t" + QByteArray::number(2000 + lfCode)
        + "\t7\t" + QByteArray::number(price) + "\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t64\t0\t0\r\n";
}

QByteArray shopFile(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += txpLine(i, "Item " + QByteArray::number(i), 100 + i);
    return text;
}

ScaleConfig scaleOf(ScaleConfig::PluClass pluClass, int messageClass = 0)
{
    ScaleConfig config;
    config.pluClass = pluClass;
    config.messageClass = messageClass;
    return config;
}

// A line of a ".TXT" PLU file: comma-separated, the PLU number first and the name in field 14.
QByteArray txtLine(int lfCode)
{
    QByteArrayList f(17);
    f[0] = QByteArray::number(lfCode);
    f[1] = "12345678901";
    f[3] = "100";
    f[6] = "1";
    f[7] = "5";
    f[10] = "0";
    f[11] = "0";
    f[13] = "Name " + QByteArray::number(lfCode);
    return f.join(',') + "\r\n";
}

QByteArray nameOf(const QByteArray& slot)
{
    return slot.left(36).trimmed();
}

// The installation's files may be fetched "from the server": they are already in the work folder.
class FetchingExchange : public ExchangeHooks
{
public:
    explicit FetchingExchange(QString folder) : FFolder(std::move(folder)) {}
    bool allowTransfer = true;
    QStringList fetched;

    bool RunExternalProgram(Program) override { return allowTransfer; }
    bool fetchingOn() const override { return true; }
    bool FtpGet(const QString& name) override
    {
        fetched.append(name);
        return QFileInfo::exists(FFolder + name);
    }

private:
    QString FFolder;
};

struct Run {
    SimulatedNetwork network;
    TempHome home;
    TPBusComm link { nullptr, std::make_unique<SimulatedDatagramLink>(network) };
    std::unique_ptr<RecordingStatusSink> status = std::make_unique<RecordingStatusSink>();
    ProgressModel progress;
    RecordingInteraction interaction;
    StopToken stop;
    ScaleCapabilities capabilities;
    RunSettings settings;
    ScaleListSnapshot list;

    Run()
    {
        settings.programFolder = home.path();
        settings.workDirectory = home.path();
        settings.link.RetryDelay = 1;
        settings.sessions = 1;
        auto system = std::make_shared<SystemSettings>();
        system->LanguageCode = "ENGLISH";
        system->Area = "ENGLISH";
        settings.system = system;
        list.ProgramDirectory = home.path();
    }
    void addRow(int row, const char* address, const QByteArray& pluFile, const QByteArray& updateFile)
    {
        list.Rows[row - 1] = scaleRow("Deli", true, "LS", address);
        list.Rows[row - 1].setCell(ScaleListLayout::ColPluFile, pluFile);
        list.Rows[row - 1].setCell(ScaleListLayout::ColUpdateFile, updateFile);
    }
    ImageSettings imageSettings() const
    {
        ImageSettings s = englishImageSettings(home.path());
        s.isShowDisDecPoint = false;
        return s;
    }
    bool run(ScaleWorkflow& workflow)
    {
        status = std::make_unique<RecordingStatusSink>();
        WorkflowContext context(link, *status, progress, interaction, stop, capabilities, settings,
                                [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        return workflow.run(context);
    }
    QString text() const { return status->Lines().join(u'\n'); }
    QMap<qint32, QByteArray> table(const char* address)
    {
        SimulatedNetwork::Node& node = *network.nodes.at(address);
        return PluTable::plus(node.device.data().memory, node.device.config().pluClass);
    }
};

} // namespace

class TestPluUpdateWorkflows : public QObject
{
    Q_OBJECT

private slots:
    // A shop's day: a full PLU download, then an update of some PLUs (with an empty line and a
    // line that names no PLU), then new prices. Each scale ends with the updated PLUs and prices,
    // every other PLU exactly as it was, and the main file follows the scales.
    void updatesChangeOnlyWhatTheFilesName()
    {
        Run run;
        run.network.add("127.0.0.2", scaleOf(ScaleConfig::PluClass::Plu1024));
        run.network.add("127.0.0.3", scaleOf(ScaleConfig::PluClass::Plu5120));
        run.home.write(QStringLiteral("shop.TXP"), shopFile(10));
        run.addRow(1, "127.0.0.2", "shop.TXP", "shop.TXU");
        run.addRow(2, "127.0.0.3", "", "");

        DownloadPluWorkflow download(run.list, run.imageSettings());
        QVERIFY2(run.run(download), qPrintable(run.text()));
        const QMap<qint32, QByteArray> before[2] = { run.table("127.0.0.2"), run.table("127.0.0.3") };
        QCOMPARE(before[0].size(), 10);
        QCOMPARE(before[1], before[0]);
        QCOMPARE(run.status->footers, QStringList { GetLangText("sLastDownloadPLU") });

        run.home.write(QStringLiteral("shop.TXU"), txpLine(3, "Changed 3", 999) + "\r\n" + "no plu here\r\n" + txpLine(11, "New 11", 111));
        UpdatePluWorkflow update(run.list, run.imageSettings());
        // The line that names no PLU is left out and named; the run says it did not use its input whole.
        QVERIFY(!run.run(update));
        QCOMPARE(run.status->stateOf(1), 'O');
        QCOMPARE(run.status->stateOf(2), 'O');
        QVERIFY2(run.text().contains(QStringLiteral("shop.TXU:3:")) && run.text().contains(QStringLiteral("no plu here")), qPrintable(run.text()));
        for (const char* address : { "127.0.0.2", "127.0.0.3" }) {
            const QMap<qint32, QByteArray> after = run.table(address);
            QCOMPARE(after.keys().size(), 11);
            QCOMPARE(nameOf(after[3]), QByteArray("Changed 3"));
            QCOMPARE(after[3].mid(PluTable::PriceOffset, 4), Bcd::encode(999, 4));
            QCOMPARE(nameOf(after[11]), QByteArray("New 11"));
            for (qint32 lfCode : before[0].keys()) {
                if (lfCode != 3)
                    QCOMPARE(after[lfCode], before[0][lfCode]);
            }
        }
        UpdateFile::Content main = UpdateFile::read(run.home.file(QStringLiteral("shop.TXP")), run.imageSettings());
        QCOMPARE(main.plus.size(), 11);
        QCOMPARE(main.plus[2].name, QByteArray("Changed 3"));

        const QMap<qint32, QByteArray> updated = run.table("127.0.0.2");
        run.home.write(QStringLiteral("shop.TXU"), txpLine(5, "Other name", 1234) + txpLine(11, "Other name", 77) + txpLine(40, "Unknown", 1));
        UpdatePriceWorkflow prices(run.list, run.imageSettings());
        QVERIFY2(run.run(prices), qPrintable(run.text()));
        for (const char* address : { "127.0.0.2", "127.0.0.3" }) {
            const QMap<qint32, QByteArray> after = run.table(address);
            QCOMPARE(after.keys(), updated.keys());
            for (qint32 lfCode : updated.keys()) {
                QByteArray expected = updated[lfCode];
                if (lfCode == 5)
                    expected.replace(PluTable::PriceOffset, 4, Bcd::encode(1234, 4));
                if (lfCode == 11)
                    expected.replace(PluTable::PriceOffset, 4, Bcd::encode(77, 4));
                QCOMPARE(after[lfCode], expected);
            }
        }
        main = UpdateFile::read(run.home.file(QStringLiteral("shop.TXP")), run.imageSettings());
        QCOMPARE(main.plus.size(), 12);
        QCOMPARE(main.plus[4].name, QByteArray("Item 5"));
        QCOMPARE(main.plus[4].unitPrice, 1234);
        QCOMPARE(main.plus[11].name, QByteArray("Unknown"));
    }

    // A ".TXT" PLU file gets the lines of the row's second file (the hotkey cell; in Szechwan the
    // update-file cell of row 1) appended, once however often it is downloaded; the file as it
    // was stays beside it as ".tmp".
    void aTxtFileTakesTheSecondFileOnce_data()
    {
        QTest::addColumn<QByteArray>("city");
        QTest::addColumn<int>("added");
        QTest::newRow("hotkey cell") << QByteArray("NULL") << 21;
        QTest::newRow("Szechwan: update-file cell of row 1") << QByteArray("SZECHWAN") << 31;
    }
    void aTxtFileTakesTheSecondFileOnce()
    {
        QFETCH(QByteArray, city);
        QFETCH(int, added);
        Run run;
        auto system = std::make_shared<SystemSettings>(*run.settings.system);
        system->City = city;
        run.settings.system = system;
        run.network.add("127.0.0.2");
        run.home.write(QStringLiteral("shop.TXT"), txtLine(1) + txtLine(2));
        run.home.write(QStringLiteral("extra.TXT"), txtLine(21));
        run.home.write(QStringLiteral("row1.TXT"), txtLine(31));
        run.addRow(1, "127.0.0.2", "shop.TXT", "row1.TXT");
        run.list.Rows[0].setCell(ScaleListLayout::ColHotkeyFile, "extra.TXT");
        for (int round = 0; round < 2; ++round) {
            DownloadPluWorkflow download(run.list, run.imageSettings());
            QVERIFY2(run.run(download), qPrintable(run.text()));
        }
        QCOMPARE(run.home.read(QStringLiteral("shop.TXT")), txtLine(1) + txtLine(2) + txtLine(added));
        QCOMPARE(run.home.read(QStringLiteral("shop.tmp")), txtLine(1) + txtLine(2));
        QCOMPARE(run.table("127.0.0.2").keys(), (QList<qint32> { 1, 2, added }));
    }

    // A scale of 197 messages gets a long message cut to one block, and the scale's lines say so.
    void aLongMessageIsCutOnA197MessageScale()
    {
        Run run;
        SimulatedNetwork::Node& node = run.network.add("127.0.0.2");
        run.home.write(QStringLiteral("shop.TXP"), shopFile(2));
        // The long form: sixteen lines to a message and a last line of 0x1C.
        QByteArray msg;
        for (int line = 0; line < 16; ++line)
            msg += QByteArray(40, char('a' + line)) + "\r\n";
        msg += "\x1C\r\n";
        run.home.write(QStringLiteral("shop.MSG"), msg);
        run.addRow(1, "127.0.0.2", "shop.TXP", "");
        DownloadPluWorkflow download(run.list, run.imageSettings());
        QVERIFY2(run.run(download), qPrintable(run.text()));
        QVERIFY2(run.text().contains(QStringLiteral("shop.MSG: 1: ") + GetLangText("sMessageShortened")), qPrintable(run.text()));
        // The message's one block is in the message area; nothing went to low memory (block 0),
        // where a long message's head would have been written.
        const QByteArray block = node.device.data().memory.value(quint16(run.imageSettings().address.MessageBase));
        QVERIFY(block.contains(QByteArray(20, 'a')));
        QVERIFY(!node.device.data().memory.contains(0));
    }

    // A run of one machine's task visits only that machine's row; the update file moves to the
    // done directory only when the scale took it, and the task's result says how it went.
    void aRunForOneMachine_data()
    {
        QTest::addColumn<SimulatedNetwork::Fault>("fault");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<int>("result");
        QTest::newRow("done") << SimulatedNetwork::Fault::None << true << 0;
        QTest::newRow("update refused") << SimulatedNetwork::Fault::Refused << true << -1;
        QTest::newRow("no connection") << SimulatedNetwork::Fault::None << false << -2;
    }
    void aRunForOneMachine()
    {
        QFETCH(SimulatedNetwork::Fault, fault);
        QFETCH(bool, reachable);
        QFETCH(int, result);
        Run run;
        SimulatedNetwork::Node& other = run.network.add("127.0.0.2");
        if (reachable) {
            SimulatedNetwork::Node& machine = run.network.add("127.0.0.3");
            machine.faultCommand = 11;
            machine.fault = fault;
        }
        run.home.write(QStringLiteral("shop.TXU"), txpLine(7, "Seven", 700));
        run.addRow(1, "127.0.0.2", "", "shop.TXU");
        run.addRow(2, "127.0.0.3", "", "");
        PluRunOptions options;
        options.machineAddress = "127.0.0.3";
        UpdatePluWorkflow update(run.list, run.imageSettings(), options);
        QCOMPARE(run.run(update), result == 0);
        QCOMPARE(update.taskResult(), result);
        QCOMPARE(run.status->stateOf(1), 'S');
        QVERIFY(other.commands.isEmpty());
        QCOMPARE(QFileInfo::exists(run.home.file(QStringLiteral("bak/shop.TXU"))), result == 0);
        QCOMPARE(QFileInfo::exists(run.home.file(QStringLiteral("shop.TXU"))), result != 0);
        if (reachable)
            QCOMPARE(run.table("127.0.0.3").contains(7), result == 0);
    }

    // The update in turn deletes a file only when every scale that names it took it.
    void inTurnKeepsAFileThatFailedSomewhere()
    {
        Run run;
        run.network.add("127.0.0.2");
        run.network.add("127.0.0.3");
        SimulatedNetwork::Node& refusing = run.network.add("127.0.0.4");
        refusing.faultCommand = 11;
        refusing.fault = SimulatedNetwork::Fault::Refused;
        run.home.write(QStringLiteral("a.TXU"), txpLine(1, "A", 1));
        run.home.write(QStringLiteral("b.TXU"), txpLine(2, "B", 2));
        run.addRow(1, "127.0.0.2", "", "a.TXU");
        run.addRow(2, "127.0.0.3", "", "b.TXU");
        run.addRow(3, "127.0.0.4", "", "");
        UpdatePluInTurn inTurn(run.list, run.imageSettings());
        QVERIFY(!run.run(inTurn));
        QVERIFY(inTurn.completed());
        QCOMPARE(run.status->stateOf(3), 'E');
        QVERIFY(run.text().contains(GetLangText("sRetry")));
        QCOMPARE(inTurn.succeeded(), QStringList({ run.home.file(QStringLiteral("a.TXU")), run.home.file(QStringLiteral("b.TXU")) }));
        QCOMPARE(inTurn.failed(), QStringList { run.home.file(QStringLiteral("b.TXU")) });
        QVERIFY(!QFileInfo::exists(run.home.file(QStringLiteral("a.TXU"))));
        QVERIFY(QFileInfo::exists(run.home.file(QStringLiteral("b.TXU"))));
        QVERIFY(run.table("127.0.0.3").contains(2));
    }

    // With fetching on, the message update sends the ".MSU" file beside the update file; a
    // declining program of the shop stops the transfer before any scale, with the closing lines.
    void exchangeHooks()
    {
        Run run;
        SimulatedNetwork::Node& node = run.network.add("127.0.0.2", scaleOf(ScaleConfig::PluClass::Plu1024, 1));
        run.home.write(QStringLiteral("shop.TXU"), txpLine(7, "Seven", 700));
        run.home.write(QStringLiteral("shop.MSU"), "5\r\nFresh from the farm\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
        run.addRow(1, "127.0.0.2", "", "shop.TXU");
        auto exchange = std::make_shared<FetchingExchange>(run.home.path());
        PluRunOptions options;
        options.exchange = exchange;
        UpdatePluWorkflow update(run.list, run.imageSettings(), options);
        QVERIFY2(run.run(update), qPrintable(run.text()));
        QVERIFY(exchange->fetched.contains(QStringLiteral("shop.TXU")));
        QVERIFY(exchange->fetched.contains(QStringLiteral("shop.MSU")));
        const QByteArray message = node.device.data().blocks.value(ScaleData::blockKey(115, 4));
        QVERIFY2(message.contains("Fresh from the farm"), qPrintable(run.text()));

        exchange->allowTransfer = false;
        node.commands.clear();
        UpdatePriceWorkflow prices(run.list, run.imageSettings(), options);
        QVERIFY(!run.run(prices));
        QVERIFY(node.commands.isEmpty());
        QCOMPARE(run.status->stateOf(1), '\0');
        QCOMPARE(run.status->footers, QStringList { GetLangText("sLastUpdatePrice") });
        QCOMPARE(run.status->dayLogWrites, 1);
    }

    // In automatic mode every scale gets "autowri.txm", whatever its row names, and no main file
    // is made from it.
    void automaticModeSendsAutowriToEveryScale()
    {
        Run run;
        run.network.add("127.0.0.2");
        run.network.add("127.0.0.3");
        run.home.write(QStringLiteral("shop.TXU"), txpLine(7, "Seven", 700));
        run.home.write(QStringLiteral("autowri.txm"), txpLine(8, "Eight", 800));
        run.addRow(1, "127.0.0.2", "", "shop.TXU");
        run.addRow(2, "127.0.0.3", "", "");
        UpdatePluWorkflow update(run.list, run.imageSettings(), {}, true);
        QVERIFY2(run.run(update), qPrintable(run.text()));
        QCOMPARE(run.table("127.0.0.2").keys(), QList<qint32> { 8 });
        QCOMPARE(run.table("127.0.0.3").keys(), QList<qint32> { 8 });
        QVERIFY(!QFileInfo::exists(run.home.file(QStringLiteral("autowri.TXP"))));
        QVERIFY(!QFileInfo::exists(run.home.file(QStringLiteral("shop.TXP"))));
    }

    void updatePluDoesNothingInSzechwan()
    {
        Run run;
        SimulatedNetwork::Node& node = run.network.add("127.0.0.2");
        auto system = std::make_shared<SystemSettings>(*run.settings.system);
        system->City = "SZECHWAN";
        run.settings.system = system;
        run.home.write(QStringLiteral("shop.TXU"), txpLine(7, "Seven", 700));
        run.addRow(1, "127.0.0.2", "", "shop.TXU");
        UpdatePluWorkflow update(run.list, run.imageSettings());
        QVERIFY(!run.run(update));
        QVERIFY(node.commands.isEmpty());
        QVERIFY(run.status->Lines().isEmpty());
    }

    // Under the Chinese language code the update continues the user font the scale holds: the
    // characters it has keep their codes and glyphs, a new one is added after them.
    void theScalesUserFontIsContinued()
    {
        Run run;
        SimulatedNetwork::Node& node = run.network.add("127.0.0.2");
        ImageSettings settings = chineseImageSettings(run.home.path());
        settings.isShowDisDecPoint = false;
        settings.dbcsFaceName = "WenQuanYi Zen Hei";
        const QByteArray known = CodePage::textToGbk(u"啊阿");
        const QByteArray fresh = CodePage::textToGbk(u"中");
        // Two characters on the scale: its index block and the 144 bytes of their glyphs.
        QByteArray index(256, '\xFF');
        index.replace(0, 4, known);
        node.device.data().memory.insert(quint16(settings.address.Index24x24), index);
        node.device.data().memory.insert(quint16(settings.address.Font24x24), QByteArray(144, 'Q') + QByteArray(112, '\xFF'));
        run.home.write(QStringLiteral("shop.TXU"), txpLine(9, known.left(2) + fresh, 900));
        run.addRow(1, "127.0.0.2", "", "shop.TXU");
        UpdatePluWorkflow update(run.list, settings);
        QVERIFY2(run.run(update), qPrintable(run.text()));

        const QMap<quint16, QByteArray>& memory = node.device.data().memory;
        QCOMPARE(memory.value(quint16(settings.address.Index24x24)).left(6), known + fresh);
        const QByteArray glyphs = memory.value(quint16(settings.address.Font24x24));
        QCOMPARE(glyphs.left(144), QByteArray(144, 'Q'));
        // The new glyph follows them (drawn: neither what the block held nor blank).
        QVERIFY(glyphs.mid(144, 72) != QByteArray(72, '\xFF') && glyphs.mid(144, 72) != QByteArray(72, '\0'));
        // The name holds the user-font codes of its characters (0xA000 + position on a 1024 PLU scale).
        QCOMPARE(run.table("127.0.0.2")[9].left(4), QByteArray("\xA0\x00\xA0\x02", 4));
    }

    // A main file that cannot be read is named with the reason and left as it is; the prices still
    // reach the scale, and the run ends as failed.
    void anUnreadableMainFileDoesNotStopThePrices()
    {
        Run run;
        run.network.add("127.0.0.2");
        run.home.write(QStringLiteral("shop.TXP"), shopFile(3));
        run.addRow(1, "127.0.0.2", "shop.TXP", "shop.TXU");
        DownloadPluWorkflow download(run.list, run.imageSettings());
        QVERIFY(run.run(download));
        const QByteArray garbled = shopFile(3) + QByteArray("\0garbled", 8);
        run.home.write(QStringLiteral("shop.TXP"), garbled);
        run.home.write(QStringLiteral("shop.TXU"), txpLine(2, "Two", 222));
        UpdatePriceWorkflow prices(run.list, run.imageSettings());
        QVERIFY(!run.run(prices));
        QCOMPARE(run.status->stateOf(1), 'O');
        QVERIFY2(run.text().contains(GetLangText("sUpdateTXP") + QStringLiteral("...") + GetLangText("sError")), qPrintable(run.text()));
        QVERIFY(run.text().contains(QStringLiteral("shop.TXP")));
        QCOMPARE(run.home.read(QStringLiteral("shop.TXP")), garbled);
        QCOMPARE(run.table("127.0.0.2")[2].mid(PluTable::PriceOffset, 4), Bcd::encode(222, 4));
    }
};

QTEST_MAIN(TestPluUpdateWorkflows)
#include "tst_pluupdateworkflows.moc"
