/*
 * Builds a temporary program folder holding shop/data and the file shop/list.L32. It writes each
 * WorkDir setting into that folder's SYSTEM.CFG and checks the path WorkDirectory::resolve gives,
 * which ends in a slash in every row.
 */
#include "TestFiles.h"

#include "config/IniFile.h"
#include "config/WorkDirectory.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The work directory of SYSTEM.CFG [TESSRA] WorkDir, with the program folder when it names no
// existing folder.
class TestWorkDirectory : public QObject
{
    Q_OBJECT
private slots:
    void resolve_data()
    {
        QTest::addColumn<QByteArray>("setting"); // "@" stands for the temporary folder
        QTest::addColumn<QString>("expected"); // relative to the program folder
        QTest::newRow("not set") << QByteArray() << "";
        QTest::newRow("blank") << QByteArray("   ") << "";
        QTest::newRow("absolute folder") << QByteArray("@/program/shop/data") << "shop/data/";
        QTest::newRow("relative folder") << QByteArray("shop") << "shop/";
        // A drive letter, backslashes and different letter case still lead to program/shop/data.
        QTest::newRow("Windows path in another case") << QByteArray("C:\\Shop\\DATA") << "shop/data/";
        QTest::newRow("missing folder") << QByteArray("C:\\elsewhere") << "";
        QTest::newRow("a file, not a folder") << QByteArray("shop/list.L32") << "";
    }
    void resolve()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(program + QStringLiteral("/shop/data")));
        QVERIFY(writeFile(program + QStringLiteral("/shop/list.L32"), {}));
        IniFile settings(program + QStringLiteral("/SYSTEM.CFG"));
        // "@" becomes the temporary folder, so the absolute row points inside the program folder.
        setting.replace("@", dir.path().toUtf8());
        // An empty setting is not written, so the not-set row has no WorkDir key at all.
        if (!setting.isEmpty())
            QVERIFY(settings.writeString("TESSRA", "WorkDir", setting));
        QCOMPARE(WorkDirectory::resolve(&settings, program), program + QLatin1Char('/') + expected);
        // Without settings, the program folder with a slash comes back.
        QCOMPARE(WorkDirectory::resolve(nullptr, program), program + QLatin1Char('/'));
    }
};

QTEST_GUILESS_MAIN(TestWorkDirectory)
#include "tst_workdirectory.moc"
