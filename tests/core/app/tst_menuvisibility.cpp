/*
 * Checks MenuVisibility::of, which turns a language code, a company code and whether a label
 * editor is present into one visibility flag per main window command. Each row lists the commands
 * expected to be hidden. The test collects the names of the false flags, sorts both lists and
 * compares them. Order therefore does not matter, but any extra or missing hidden command fails.
 */
#include "app/MenuVisibility.h"

#include <QTest>

// Which main window commands an installation hides, by language code, company and label editor.
class TestMenuVisibility : public QObject
{
    Q_OBJECT
private slots:
    void hiddenCommands_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("company");
        QTest::addColumn<bool>("labelEditor");
        QTest::addColumn<QStringList>("hidden");

        // The set hidden for each non-Chinese code in these rows; the BRAZIL row differs only in
        // showing NIManager, and two codes also hide CommunicationMenu.
        const QStringList notChinese { "LfzkCommands", "ReverseTest", "BroadcastMenu", "BroadcastButton", "NIManager" };
        QTest::newRow("default installation") << QByteArray("CHINESE") << QByteArray() << true << QStringList { "NIManager" };
        QTest::newRow("english") << QByteArray("ENGLISH") << QByteArray() << true << notChinese;
        QTest::newRow("brazil shows the NI manager")
            << QByteArray("BRAZIL") << QByteArray() << true
            << QStringList { "LfzkCommands", "ReverseTest", "BroadcastMenu", "BroadcastButton" };
        QTest::newRow("venezuela") << QByteArray("VENEZUELA") << QByteArray() << true << notChinese + QStringList { "CommunicationMenu" };
        QTest::newRow("indonesia") << QByteArray("INDONESIA") << QByteArray() << true << notChinese + QStringList { "CommunicationMenu" };
        // With the Chinese code, this company code adds SaleReport to the NIManager the default
        // installation already hides.
        QTest::newRow("kestrel") << QByteArray("CHINESE") << QByteArray("KESTREL") << true << QStringList { "SaleReport", "NIManager" };
        // This company code hides a larger set, still including NIManager, but leaves SaleReport
        // shown.
        QTest::newRow("orbex")
            << QByteArray("CHINESE") << QByteArray("ORBEX") << true
            << QStringList { "ReverseTest", "NIManager", "UpdateProgram", "ViewLog", "UploadSecurityLog", "UploadParameter", "DownloadData" };
        // Without a label editor, LabelEditor is hidden as well.
        QTest::newRow("no label editor") << QByteArray("CHINESE") << QByteArray() << false << QStringList { "NIManager", "LabelEditor" };
    }

    void hiddenCommands()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, company);
        QFETCH(bool, labelEditor);
        QFETCH(QStringList, hidden);
        const MenuVisibility v = MenuVisibility::of(code, company, labelEditor);
        // The names must match the strings in the rows; a flag left out of this list is never
        // checked.
        const QList<std::pair<QString, bool>> shown {
            { "SaleReport", v.SaleReport }, { "LfzkCommands", v.LfzkCommands }, { "ReverseTest", v.ReverseTest },
            { "BroadcastMenu", v.BroadcastMenu }, { "BroadcastButton", v.BroadcastButton }, { "NIManager", v.NIManager },
            { "CommunicationMenu", v.CommunicationMenu }, { "LabelEditor", v.LabelEditor }, { "UpdateProgram", v.UpdateProgram },
            { "ViewLog", v.ViewLog }, { "UploadSecurityLog", v.UploadSecurityLog }, { "UploadParameter", v.UploadParameter },
            { "DownloadData", v.DownloadData },
        };
        QStringList actual;
        for (const auto& [name, visible] : shown) {
            if (!visible)
                actual.append(name);
        }
        actual.sort();
        // hidden is a fetched copy, so sorting it changes no row data.
        hidden.sort();
        QCOMPARE(actual, hidden);
    }
};

QTEST_GUILESS_MAIN(TestMenuVisibility)
#include "tst_menuvisibility.moc"
