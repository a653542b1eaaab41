#include "images/ImageBuildError.h"
#include "images/LogoImage.h"

#include "TempHome.h"

#include <QImage>
#include <QTest>

namespace {

// A white picture with the black pixels listed.
QImage picture(int width, int height, const QList<QPoint>& black)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const QPoint& p : black)
        image.setPixel(p, qRgb(0, 0, 0));
    return image;
}

QByteArray header(char letter)
{
    QByteArray h(LogoImage::HeaderSize, '\0');
    h[0] = 'P';
    h[1] = 'P';
    h[2] = letter;
    return h;
}

} // namespace

class TestLogoImage : public QObject
{
    Q_OBJECT
private slots:
    // The size of the pixel data tells the width and height each mode takes.
    void sizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("pixelBytes");
        QTest::newRow("500 wide cut to 384, rows") << 500 << 10 << 1 << 384 / 8 * 10;
        QTest::newRow("500 wide cut to 384, bands") << 500 << 10 << 0 << 384 * 2;
        QTest::newRow("100 wide rounded to 104, rows") << 100 << 3 << 1 << 104 / 8 * 3;
        QTest::newRow("100 wide rounded to 104, bands") << 100 << 16 << 0 << 104 * 2;
        QTest::newRow("mode 2 is 132 x 64 whatever the picture") << 500 << 300 << 2 << 132 * 8;
        QTest::newRow("mode 2 of a small picture") << 10 << 10 << 2 << 132 * 8;
    }
    void sizes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, mode);
        QFETCH(int, pixelBytes);
        const QByteArray logo = LogoImage::build(picture(width, height, {}), *LogoImage::modeOf(mode));
        QCOMPARE(logo.size(), LogoImage::HeaderSize + pixelBytes);
        QCOMPARE(logo.left(LogoImage::HeaderSize), header("DXY"[mode]));
        // A white picture sets no bit, not even in the columns added by rounding.
        QCOMPARE(logo.mid(LogoImage::HeaderSize), QByteArray(pixelBytes, '\0'));
    }

    // Where a black pixel lands in each mode: 16 × 9 pixels, black at (0,0), (9,1), (15,8).
    void bits_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("pixels");
        QByteArray rows(2 * 9, '\0');
        rows[0] = char(0x80); // row 0, leftmost pixel
        rows[2 + 1] = char(0x40); // row 1, pixel 9 is the second of the second byte
        rows[16 + 1] = char(0x01); // row 8, pixel 15 is the last of the second byte
        QTest::newRow("rows") << 1 << rows;
        QByteArray bands(16 * 2, '\0');
        bands[0] = char(0x01); // band 0, column 0, bit 0 for the band's top row
        bands[9] = char(0x02); // band 0, column 9, bit 1 for the row below
        bands[16 + 15] = char(0x01); // band 1 (rows 8..15), column 15, its top row
        QTest::newRow("bands") << 0 << bands;
        QByteArray fixed(132 * 8, '\0');
        fixed[0] = char(0x01);
        fixed[9] = char(0x02);
        fixed[132 + 15] = char(0x01);
        QTest::newRow("fixed 132 x 64") << 2 << fixed;
    }
    void bits()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, pixels);
        const QImage source = picture(16, 9, { { 0, 0 }, { 9, 1 }, { 15, 8 } });
        QCOMPARE(LogoImage::build(source, *LogoImage::modeOf(mode)).mid(LogoImage::HeaderSize), pixels);
    }

    // Pixels to the right of 384 are cut off, not squeezed in.
    void wideCutNotScaled()
    {
        const QByteArray logo = LogoImage::build(picture(500, 1, { { 383, 0 }, { 384, 0 }, { 499, 0 } }), LogoImage::Mode::Rows);
        QByteArray row(48, '\0');
        row[47] = char(0x01);
        QCOMPARE(logo.mid(LogoImage::HeaderSize), row);
    }

    // Dark grey and transparent pixels: dark is black, a transparent pixel counts as white.
    void monochrome()
    {
        QImage source(8, 1, QImage::Format_ARGB32);
        source.fill(Qt::transparent);
        source.setPixel(0, 0, qRgb(100, 100, 100));
        source.setPixel(1, 0, qRgb(200, 200, 200));
        source.setPixel(2, 0, qRgba(0, 0, 0, 255));
        QCOMPARE(LogoImage::build(source, LogoImage::Mode::Rows).mid(LogoImage::HeaderSize), QByteArray("\xA0", 1));
    }

    void fromFile()
    {
        TempHome home;
        QVERIFY(picture(20, 8, { { 0, 0 } }).save(home.file(QStringLiteral("logo.bmp"))));
        QVERIFY(picture(20, 8, { { 0, 0 } }).save(home.file(QStringLiteral("logo.png"))));
        QCOMPARE(LogoImage::fromFile(home.file(QStringLiteral("logo.bmp")), LogoImage::Mode::Rows),
                 LogoImage::fromFile(home.file(QStringLiteral("logo.png")), LogoImage::Mode::Rows));
        home.write(QStringLiteral("garbled.bmp"), "BM not really a bitmap");
        for (const QString& name : { QStringLiteral("garbled.bmp"), QStringLiteral("missing.bmp") }) {
            try {
                LogoImage::fromFile(home.file(name), LogoImage::Mode::Rows);
                QFAIL("a picture that cannot be read was converted");
            } catch (const ImageBuildError& error) {
                QCOMPARE(error.file(), home.file(name));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLogoImage)
#include "tst_logoimage.moc"
