/*
 * Checks the byte-level text helpers. TextRules parses integers in decimal and in 0x, 0X or $ hex,
 * trims blanks and control bytes, and folds case for ASCII letters alone. CodePage picks the
 * active code page, converts bytes to text, cuts byte strings at character bounds and decodes
 * files by their byte order mark. CodePage::select sets a page that later CodePage calls read, so
 * every test that depends on the page selects it first.
 */
#include "config/CodePage.h"
#include "config/TextRules.h"

#include <QTest>

class TestTextRules : public QObject
{
    Q_OBJECT
private slots:
    // Hex is read as 32 bits. "0x300" is 3*256 = 768 and "$A00" is 10*256 = 2560. "$FFFFFFFF"
    // fills all 32 bits and comes out as -1, while "0x100000000" needs a 33rd bit and is refused.
    // Decimal must fit an int, so 2147483648 fails.
    void parseInteger_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << QByteArray("512") << true << 512;
        QTest::newRow("leading blanks") << QByteArray(" \t42") << true << 42;
        QTest::newRow("sign") << QByteArray("-7") << true << -7;
        QTest::newRow("plus sign") << QByteArray("+7") << true << 7;
        QTest::newRow("0x prefix") << QByteArray("0x300") << true << 768;
        QTest::newRow("0X prefix") << QByteArray("0X1f") << true << 31;
        QTest::newRow("dollar prefix") << QByteArray("$A00") << true << 2560;
        QTest::newRow("hex full 32 bits") << QByteArray("$FFFFFFFF") << true << -1;
        QTest::newRow("negative hex") << QByteArray("-$10") << true << -16;
        QTest::newRow("int max") << QByteArray("2147483647") << true << 2147483647;
        QTest::newRow("int min") << QByteArray("-2147483648") << true << int(0x80000000);
        QTest::newRow("above int max") << QByteArray("2147483648") << false << 0;
        QTest::newRow("hex above 32 bits") << QByteArray("0x100000000") << false << 0;
        QTest::newRow("trailing garbage") << QByteArray("12abc") << false << 0;
        // Blanks are skipped before the number but not after it.
        QTest::newRow("trailing blank") << QByteArray("12 ") << false << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
        QTest::newRow("sign only") << QByteArray("-") << false << 0;
        QTest::newRow("prefix only") << QByteArray("0x") << false << 0;
        QTest::newRow("decimal point") << QByteArray("1.5") << false << 0;
        // Five thousand digits must be refused rather than wrap to some value.
        QTest::newRow("very long digits") << QByteArray(5000, '9') << false << 0;
    }
    void parseInteger()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const auto parsed = TextRules::parseInteger(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, value);
        // toIntDef gives the parsed value or the default. So every refused row, "12abc" included,
        // yields 99 and never a partial number.
        QCOMPARE(TextRules::toIntDef(text, 99), valid ? value : 99);
    }

    void trimmedRemovesControlBytes()
    {
        // Control bytes such as 0x01 and 0x1f are stripped from the ends like blanks, while the
        // inner blank of "a b" stays.
        QCOMPARE(TextRules::trimmed("\r\n\t a b \x01\x1f"), QByteArray("a b"));
        // Bytes above 0x7f are kept, so a trailing double-byte character is not eaten as a control
        // byte.
        QCOMPARE(TextRules::trimmed("\xb0\xa1 "), QByteArray("\xb0\xa1"));
        QCOMPARE(TextRules::trimmed("   "), QByteArray());
    }

    void caseRulesAreAsciiOnly()
    {
        QVERIFY(TextRules::equalsNoCase("Set BarCode", "SET BARCODE"));
        // GBK bytes in the Latin-1 letter range must never be folded.
        QVERIFY(!TextRules::equalsNoCase("\xc0\xa1", "\xe0\xa1"));
        // Only a to z change; the byte 0xe9 passes through unchanged.
        QCOMPARE(TextRules::asciiUpper("greece\xe9"), QByteArray("GREECE\xe9"));
    }

    void cutBytesKeepsDoubleByteCharactersWhole_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("expected");
        // The text is two double-byte characters and the letter A, five bytes in all, so the
        // limits below fall inside or between characters.
        const QByteArray gbk = CodePage::textToGbk(u"条码A");
        QTest::newRow("gbk whole") << QByteArray("GBK") << gbk << 5 << gbk;
        // A limit of 3 ends inside the second character, so only the first character's two bytes
        // remain.
        QTest::newRow("gbk cut inside a character") << QByteArray("GBK") << gbk << 3 << gbk.left(2);
        QTest::newRow("gbk cut between characters") << QByteArray("GBK") << gbk << 4 << gbk.left(4);
        // On a single-byte page every byte is a character, so a limit of 2 keeps exactly two
        // bytes.
        QTest::newRow("single-byte page cuts anywhere") << QByteArray("windows-1252") << QByteArray("\xe9\xe9\xe9") << 2
                                                        << QByteArray("\xe9\xe9");
        QTest::newRow("zero") << QByteArray("GBK") << gbk << 0 << QByteArray();
    }
    void cutBytesKeepsDoubleByteCharactersWhole()
    {
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, text);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, expected);
        // cutBytes reads the active page, so each row selects its page first.
        CodePage::select(page, false);
        QCOMPARE(CodePage::cutBytes(text, maxBytes), expected);
    }

    void codePageSelection()
    {
        // With no name the flag alone decides the page: true gives GBK and false gives
        // windows-1252.
        QVERIFY(CodePage::select({}, true));
        QCOMPARE(CodePage::activeName(), QByteArray("GBK"));
        QCOMPARE(CodePage::toText(CodePage::textToGbk(u"条码")), QStringLiteral("条码"));
        QVERIFY(CodePage::select({}, false));
        QCOMPARE(CodePage::activeName(), QByteArray("windows-1252"));
        QCOMPARE(CodePage::toText("\x80"), QStringLiteral("€"));
        QVERIFY(CodePage::select("Big5", false));
        QCOMPARE(CodePage::activeName(), QByteArray("Big5"));
        // A page that reads ASCII bytes otherwise converts every text, ASCII or not.
        QVERIFY(CodePage::select("UTF-16LE", false));
        // The bytes 0x41 and 0x42, read little-endian, form the single unit 0x4241.
        QCOMPARE(CodePage::toText("AB"), QString(QChar(0x4241)));
        // An unknown name reports failure yet still falls back to the flag's default page, GBK
        // here.
        QVERIFY(!CodePage::select("no-such-page", true));
        QCOMPARE(CodePage::activeName(), QByteArray("GBK"));
    }

    void decodeFileFollowsByteOrderMark()
    {
        CodePage::select({}, true);
        // The EF BB BF mark makes the remaining bytes read as UTF-8, whatever page is active.
        QCOMPARE(CodePage::decodeFile("\xEF\xBB\xBF\xE6\x9D\xA1"), QStringLiteral("条"));
        // FF FE selects UTF-16LE. The length 4 is given so that the trailing NUL byte, which would
        // end a plain char-pointer string, is kept.
        QCOMPARE(CodePage::decodeFile(QByteArray("\xFF\xFE\x61\x00", 4)), QStringLiteral("a"));
        // Without a mark the bytes go through the active page, GBK as selected above.
        QCOMPARE(CodePage::decodeFile(CodePage::textToGbk(u"条")), QStringLiteral("条"));
    }
};

QTEST_APPLESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
