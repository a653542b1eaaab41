/*
 * Checks how a program file is cut into 256-byte pages for sending and how the day's service code
 * is found in a scale list. FirmwareImage::fromBytes builds the pages from memory, and
 * FirmwareImage::read builds them from a file, reporting failures through an error string.
 * ServiceCode::of gives a date's code, and isSet looks for that code in a list snapshot. Each data
 * row pairs an input with its expected result.
 */
#include "TempHome.h"
#include "WorkflowHarness.h"

#include "transfer/FirmwareImage.h"
#include "transfer/ServiceCode.h"

#include <QTest>

// The program file as the program update sends it (pages, the padded last page with the program
// value) and the day's service code that switches the service step on.
class TestProgramUpdateFiles : public QObject
{
    Q_OBJECT

private slots:
    void pagesOfAProgramFile_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("sent");
        QTest::newRow("one byte") << 1 << 1 << 0;
        // Exactly 32 full pages give 32 pages and none to send. Pages past the 32nd are sent, so
        // 33 pages send 1.
        QTest::newRow("32 pages: the loader alone") << 32 * 256 << 32 << 0;
        QTest::newRow("33 pages") << 33 * 256 << 33 << 1;
        // 40 × 256 + 3 bytes leave 3 bytes for a 41st page, so 41 − 32 = 9 pages are sent.
        QTest::newRow("a part page") << 40 * 256 + 3 << 41 << 9;
    }
    void pagesOfAProgramFile()
    {
        QFETCH(int, length);
        QFETCH(int, pages);
        QFETCH(int, sent);
        QByteArray bytes(length, '\0');
        for (int i = 0; i < length; ++i)
            bytes[i] = static_cast<char>(i % 251 + 1);
        const FirmwareImage image = FirmwareImage::fromBytes(bytes);
        QCOMPARE(image.pageCount(), pages);
        QCOMPARE(image.pagesToSend(), sent);
        for (int page = 0; page < pages - 1; ++page)
            QCOMPARE(image.page(page), bytes.mid(page * 256, 256));
        // The last page: the file's rest, zeros after it, the program value 0 in bytes 254 and 255.
        const QByteArray last = image.page(pages - 1);
        QCOMPARE(last.size(), 256);
        // Only 254 bytes of the rest fit before the program value. With exactly 32 × 256 bytes,
        // the last page keeps 254 file bytes and its final two become zero. With one byte, it
        // keeps that byte and 255 zeros.
        const QByteArray rest = bytes.mid((pages - 1) * 256).left(254);
        QCOMPARE(last.left(rest.size()), rest);
        QCOMPARE(last.mid(rest.size()), QByteArray(256 - rest.size(), '\0'));
    }

    void unusableProgramFilesNameTheFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << false;
        // An empty file must fail like a missing one.
        QTest::newRow("empty") << true;
    }
    void unusableProgramFilesNameTheFile()
    {
        QFETCH(bool, exists);
        TempHome home;
        if (exists)
            home.write(QStringLiteral("fw.bin"), QByteArray());
        QString error;
        QVERIFY(!FirmwareImage::read(home.file(QStringLiteral("fw.bin")), &error));
        // Either failure must name the file; QVERIFY2 prints the message when it does not.
        QVERIFY2(error.contains(QStringLiteral("fw.bin")), qPrintable(error));
    }

    void theServiceCodeChangesDaily_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("department");
        QTest::addColumn<bool>("set");
        QTest::newRow("today's code in row 32") << 32 << QByteArray("14976") << true;
        // Blanks around the number are ignored.
        QTest::newRow("with blanks") << 32 << QByteArray(" 14976 ") << true;
        // The previous day's code no longer counts.
        QTest::newRow("yesterday's code") << 32 << QByteArray::number(ServiceCode::of(QDate(2026, 3, 3))) << false;
        // Only row 32 is read, so the same code one row higher is not found.
        QTest::newRow("today's code in row 31") << 31 << QByteArray("14976") << false;
        QTest::newRow("not a number") << 32 << QByteArray("Deli") << false;
    }
    void theServiceCodeChangesDaily()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, department);
        QFETCH(bool, set);
        const QDate today(2026, 3, 4);
        // (3 × 100 + 4) XOR 2026 XOR the fixed constant.
        QCOMPARE(ServiceCode::of(today), quint16(14976));
        ScaleListSnapshot list;
        // The data counts rows from 1, and the array counts from 0.
        list.Rows[static_cast<size_t>(row - 1)] = scaleRow(department.constData(), false, "LS", "");
        QCOMPARE(ServiceCode::isSet(list, today), set);
    }
};

QTEST_GUILESS_MAIN(TestProgramUpdateFiles)
#include "tst_programupdatefiles.moc"
