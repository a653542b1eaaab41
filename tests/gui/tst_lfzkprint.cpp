/*
 * Checks LfzkPrint three ways: the page grid that gridFor derives from a paper rectangle, a
 * resolution and font metrics; that print spreads a generated entry list over as many PDF pages as
 * the grid's per-page count implies, counted back from the written file; and that writeCodeFile
 * turns typed text into NONAME.TXT against a LFZK.DAT in a temporary home.
 */
#include "LfzkPrint.h"

#include "config/CodePage.h"
#include "config/SystemSettings.h"
#include "images/LfzkReference.h"

#include "TempHome.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPrinter>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Builds count codes in rows of 94 above 0xB0A1, with the high byte stepping once every 94
// entries: i = 95 gives 0xB0A1 + 256 + 1 = 0xB1A2. LfzkReference then turns these codes into the
// printable entries.
QByteArrayList entries(int count)
{
    QList<quint16> list;
    for (int i = 0; i < count; ++i)
        list.append(static_cast<quint16>(0xB0A1 + i / 94 * 256 + i % 94));
    return LfzkReference(list, false).entries();
}

int pdfPages(const QByteArray& pdf)
{
    // Counts each page object; the [^s] keeps the /Type /Pages tree node out of the count.
    return static_cast<int>(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

} // namespace

class TestLfzkPrint : public QObject
{
    Q_OBJECT
private slots:
    // 15 mm margins in printer pixels, columns of 9 average character widths, rows of a line.
    void grid()
    {
        const QFont font(QStringLiteral("DejaVu Sans"), 10);
        const QFontMetrics metrics(font);
        const LfzkPrint::Grid grid = LfzkPrint::gridFor(QRect(0, 0, 2480, 3508), 300, 300, metrics);
        // At 300 dpi, 15 mm is 15 / 25.4 × 300 ≈ 177 pixels, so the two margins together take 354
        // pixels from each dimension.
        QCOMPARE(grid.printable, QRect(177, 177, 2480 - 354, 3508 - 354));
        QCOMPARE(grid.lineHeight, metrics.height() + metrics.leading());
        QCOMPARE(grid.columns, int((2480 - 354) / (9.0 * metrics.averageCharWidth())));
        QCOMPARE(grid.rows, (3508 - 354) / grid.lineHeight);
        QCOMPARE(grid.position(0), QPoint(177, 177));
        QCOMPARE(grid.position(grid.columns + 1), QPoint(177 + grid.columnWidth, 177 + grid.lineHeight));
        // Positions wrap after a full page, so entry perPage() starts the next page at the top
        // left again.
        QCOMPARE(grid.position(grid.perPage()), QPoint(177, 177));

        const LfzkPrint::Grid tiny = LfzkPrint::gridFor(QRect(0, 0, 360, 360), 300, 300, metrics); // 6 × 6 pixels inside the margins
        // Even when the inner area is smaller than one column or one line, the grid keeps a single
        // cell.
        QCOMPARE(tiny.columns, 1);
        QCOMPARE(tiny.rows, 1);
    }

    // The whole list goes to the printer row by row, a new page after each full page.
    void printsEveryEntry_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("one page and one more") << -1;
        QTest::newRow("6763 characters") << 6763;
    }
    void printsEveryEntry()
    {
        QFETCH(int, count);
        TempHome home;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(home.file(QStringLiteral("lfzk.pdf")));
        const QFont font(QStringLiteral("DejaVu Sans"), 10);
        printer.setFullPage(true);
        const LfzkPrint::Grid grid = LfzkPrint::gridFor(printer.paperRect(QPrinter::DevicePixel).toRect(), printer.logicalDpiX(),
                                                        printer.logicalDpiY(), QFontMetrics(font, &printer));
        // The value −1 stands for one entry past a full page, which can only be worked out once
        // the printer's grid is known.
        if (count < 0)
            count = grid.perPage() + 1;
        const int pages = LfzkPrint::print(printer, entries(count), font);
        // Ceiling division: perPage() + 1 entries need two pages.
        QCOMPARE(pages, (count + grid.perPage() - 1) / grid.perPage());
        QCOMPARE(pdfPages(home.read(QStringLiteral("lfzk.pdf"))), pages);
    }

    // View LFZK code writes the reference lines of the typed characters to NONAME.TXT.
    void codeFile()
    {
        TempHome home;
        home.write(QStringLiteral("LFZK.DAT"), CodePage::textToGbk(u"中国人"));
        LoadSystemSettings(home.path());
        QCOMPARE(LfzkPrint::writeCodeFile(QStringLiteral("abc")), QString());
        QVERIFY(!QFile::exists(home.file(QStringLiteral("NONAME.TXT"))));
        QCOMPARE(LfzkPrint::writeCodeFile(QStringLiteral("人x猫")), home.file(QStringLiteral("NONAME.TXT")));
        QCOMPARE(home.read(QStringLiteral("NONAME.TXT")), CodePage::textToGbk(u"人0002\r\n猫????\r\n"));
    }
};

QTEST_MAIN(TestLfzkPrint)
#include "tst_lfzkprint.moc"
