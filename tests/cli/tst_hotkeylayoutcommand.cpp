/*
 * Renders the overlay PDF from hotkey-layout with the external pdftoppm tool and measures the key
 * grid in the resulting image through edges(). A data-driven test checks that bad input files exit
 * with code 2 and leave no PDF.
 */
#include "CliProcess.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// "hotkey-layout": the key overlay as a PDF. The PDF is rendered at 10 pixels a millimetre and the
// key edges are measured: the keys must sit 14.69 mm apart across and 13.95 mm down, as the
// scale's keyboard does, or the overlay will not fit under the plastic.
namespace {

constexpr int PixelsPerMm = 10;
// 254 dots per inch is 10 pixels per millimetre, since an inch is 25.4 mm; this value must stay in
// step with PixelsPerMm.
constexpr int Dpi = 254; // 10 pixels a millimetre

// The positions along a line where dark pixels (the key edges) start.
QList<int> edges(const QImage& page, bool across, int at)
{
    QList<int> found;
    // When across is true the scan walks row at from left to right; otherwise it walks column at
    // from top to bottom.
    const int length = across ? page.width() : page.height();
    bool inside = false;
    for (int i = 0; i < length; ++i) {
        const int grey = qGray(across ? page.pixel(i, at) : page.pixel(at, i));
        // A grey value below 160 counts as dark. Only the pixel where a dark run begins is added,
        // so a line several pixels thick counts once.
        const bool dark = grey < 160;
        if (dark && !inside)
            found.append(i);
        inside = dark;
    }
    return found;
}

} // namespace

class TestHotkeyLayoutCommand : public QObject
{
    Q_OBJECT
private slots:
    void thePdfMeasuresTheKeyboard()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        // The test needs pdftoppm on the PATH and fails, rather than skips, without it.
        QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (Debian package poppler-utils, installed by scripts/install-deps) is needed");
        TempHome home;
        // Two keys carry texts; the measuring lines below are placed clear of them.
        home.write(QStringLiteral("shop.TXP"), "1\tApple\t11\t123\t7\t1250\t4\r\n2\tPear\t12\t0\t7\t300\t4\r\n");
        home.write(QStringLiteral("shop.KEY"), "11\r\n12\r\n");
        const CliRun result = runCli(home.path(), { QStringLiteral("hotkey-layout"), QStringLiteral("--plu"), home.file(QStringLiteral("shop.TXP")),
                                                    QStringLiteral("--keys"), home.file(QStringLiteral("shop.KEY")), QStringLiteral("--print"),
                                                    home.file(QStringLiteral("overlay.pdf")) });
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.contains(QStringLiteral("overlay.pdf")), qPrintable(result.out));

        QProcess render;
        // With -gray and -singlefile, pdftoppm writes one grey image named after the "page" prefix
        // as page.pgm, which is read back below.
        render.start(pdftoppm, { QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-gray"), QStringLiteral("-singlefile"),
                                 home.file(QStringLiteral("overlay.pdf")), home.file(QStringLiteral("page")) });
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        const QImage page(home.file(QStringLiteral("page.pgm")));
        QVERIFY(!page.isNull());

        // Through the middle of the last row and of the last column, clear of the texts.
        const QList<int> across = edges(page, true, int(7.5 * 13.95 * PixelsPerMm));
        const QList<int> down = edges(page, false, int(13.5 * 14.69 * PixelsPerMm));
        // 15 edges across bound 14 keys and 9 edges down bound 8 rows, hence the divisors 14 and 8
        // below.
        QCOMPARE(across.size(), 15);
        QCOMPARE(down.size(), 9);
        QVERIFY2(across.first() <= 1 && down.first() <= 1, "the overlay starts at the page's corner");
        // The span from first to last edge is split over 14 gaps: a last edge at 2057 pixels from
        // 0 gives 2057 / 14 / 10 ≈ 14.69 mm.
        const double pitchAcross = double(across.last() - across.first()) / 14 / PixelsPerMm;
        const double pitchDown = double(down.last() - down.first()) / 8 / PixelsPerMm;
        QVERIFY2(qAbs(pitchAcross - 14.69) < 0.02, qPrintable(QString::number(pitchAcross)));
        QVERIFY2(qAbs(pitchDown - 13.95) < 0.02, qPrintable(QString::number(pitchDown)));
        // Each single gap must also be 146.9 pixels within 1.5, so uneven spacing fails even when
        // the total span is right.
        for (qsizetype i = 1; i < across.size(); ++i)
            QVERIFY2(qAbs(across[i] - across[i - 1] - 146.9) <= 1.5, qPrintable(QString::number(across[i] - across[i - 1])));
    }

    void badInputIsAUsageError_data()
    {
        QTest::addColumn<QString>("plu");
        QTest::addColumn<QString>("keys");
        QTest::newRow("missing key file") << QStringLiteral("shop.TXP") << QStringLiteral("none.KEY");
        QTest::newRow("missing PLU file") << QStringLiteral("none.TXP") << QStringLiteral("shop.KEY");
        // Passing the PLU file as the key file must be refused just like a missing file.
        QTest::newRow("not a key file") << QStringLiteral("shop.TXP") << QStringLiteral("shop.TXP");
    }
    void badInputIsAUsageError()
    {
        QFETCH(QString, plu);
        QFETCH(QString, keys);
        TempHome home;
        home.write(QStringLiteral("shop.TXP"), "1\tApple\t11\t123\t7\t1250\t4\r\n");
        home.write(QStringLiteral("shop.KEY"), "11\r\n");
        const CliRun result = runCli(home.path(), { QStringLiteral("hotkey-layout"), QStringLiteral("--plu"), home.file(plu), QStringLiteral("--keys"),
                                                    home.file(keys), QStringLiteral("--print"), home.file(QStringLiteral("overlay.pdf")) });
        QCOMPARE(result.code, 2);
        QVERIFY(!QFile::exists(home.file(QStringLiteral("overlay.pdf"))));
    }
};

QTEST_GUILESS_MAIN(TestHotkeyLayoutCommand)
#include "tst_hotkeylayoutcommand.moc"
