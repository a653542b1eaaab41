#include "images/TOtherFontDlg.h"

#include "config/CodePage.h"

#include "TempHome.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

// The rare-character list edited by hand: OtherFnt.txt is read and written one character a line.
class TestOtherFontDlg : public QObject
{
    Q_OBJECT
private slots:
    void editAndSave()
    {
        TempHome home;
        const QByteArray first = CodePage::textToGbk(u"\u4E02");
        const QByteArray second = CodePage::textToGbk(u"\u4E04");
        const QByteArray third = CodePage::textToGbk(u"\u4E05");
        home.write(QStringLiteral("OtherFnt.txt"), first + "\r\n" + second + "\r\n");
        TOtherFontDlg dialog(home.path());
        dialog.load();
        QCOMPARE(dialog.list()->count(), 2);
        QCOMPARE(dialog.list()->item(0)->text(), QStringLiteral("\u4E02"));

        // Enter in the field adds the trimmed text and empties the field; a character already
        // listed is not added twice.
        dialog.input()->setText(QStringLiteral("  \u4E05 "));
        QTest::keyClick(dialog.input(), Qt::Key_Return);
        QVERIFY(dialog.input()->text().isEmpty());
        dialog.input()->setText(QStringLiteral("\u4E02"));
        dialog.addInput();
        QCOMPARE(dialog.characters(), (QByteArrayList { first, second, third }));

        dialog.list()->setCurrentRow(1);
        dialog.deleteSelected();
        QCOMPARE(dialog.characters(), (QByteArrayList { first, third }));
        // Saving nothing while the list is edited: the file is written only by Save.
        QCOMPARE(home.read(QStringLiteral("OtherFnt.txt")), first + "\r\n" + second + "\r\n");
        QVERIFY(dialog.save());
        QCOMPARE(home.read(QStringLiteral("OtherFnt.txt")), first + "\r\n" + third + "\r\n");

        // An emptied list empties the file: deleted characters leave the next other-font pack.
        for (int i = 0; i < 2; ++i) {
            dialog.list()->setCurrentRow(0);
            dialog.deleteSelected();
        }
        QVERIFY(dialog.save());
        QVERIFY(home.read(QStringLiteral("OtherFnt.txt")).trimmed().isEmpty());
    }

    void noFileShowsAnEmptyList()
    {
        TempHome home;
        TOtherFontDlg dialog(home.path());
        dialog.load();
        QCOMPARE(dialog.list()->count(), 0);
        dialog.deleteSelected();
        QCOMPARE(dialog.list()->count(), 0);
    }
};

QTEST_MAIN(TestOtherFontDlg)
#include "tst_otherfontdlg.moc"
