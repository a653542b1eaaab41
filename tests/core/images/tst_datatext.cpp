/*
 * Checks DataText::parseDecimal against reference(), which trims the text and takes the strtod
 * reading only when strtod uses up the whole trimmed text. The table test runs fixed texts:
 * numbers must read to exactly the reference double, and non-numbers must give no value. The
 * random test builds twenty thousand short plain decimals and requires the same bits from both
 * readings. Both tests also compare the sign bit, so "-0.0" must stay negative.
 */
#include "images/DataText.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstdlib>

// Reading decimal numbers from PLU text files: the quick reading of short plain numbers gives
// exactly the double of the full reading, and what is no number is refused.
namespace {

// The correctly rounded reading of the C library, "." as separator; nothing for a text it does
// not take whole.
std::optional<double> reference(const QByteArray& text)
{
    // QByteArray::trimmed also strips tabs and carriage returns, so " \t7.25 \r" reads as "7.25".
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(trimmed.constData(), &end);
    // strtod stops at the first character it cannot use, so "1,5" ends at the comma and "1e" ends
    // before the "e", and neither reaches the end.
    if (end != trimmed.constData() + trimmed.size())
        return std::nullopt;
    return value;
}

} // namespace

class TestDataText : public QObject
{
    Q_OBJECT
private slots:
    void decimalNumbers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("tare in kg") << QByteArray("0.125") << true;
        QTest::newRow("whole") << QByteArray("1250") << true;
        QTest::newRow("negative") << QByteArray("-5") << true;
        QTest::newRow("plus sign, trailing point") << QByteArray("+3.") << true;
        QTest::newRow("leading point") << QByteArray(".5") << true;
        QTest::newRow("blanks around") << QByteArray(" \t7.25 \r") << true;
        QTest::newRow("not exact in binary") << QByteArray("2.675") << true;
        QTest::newRow("fifteen digits") << QByteArray("12345678.9012345") << true;
        QTest::newRow("sixteen digits") << QByteArray("9007199254740993") << true;
        QTest::newRow("many fraction digits") << QByteArray("0.1000000000000000055511151231257827") << true;
        QTest::newRow("exponent") << QByteArray("1.5E-2") << true;
        QTest::newRow("negative zero") << QByteArray("-0.0") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("point alone") << QByteArray(".") << false;
        QTest::newRow("two points") << QByteArray("1.2.3") << false;
        QTest::newRow("comma") << QByteArray("1,5") << false;
        QTest::newRow("exponent without digits") << QByteArray("1e") << false;
        QTest::newRow("hexadecimal") << QByteArray("0x10") << false;
        QTest::newRow("words") << QByteArray("abc") << false;
    }
    void decimalNumbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, number);
        const std::optional<double> value = DataText::parseDecimal(text);
        QCOMPARE(value.has_value(), number);
        if (!number)
            return;
        // reference is dereferenced only for rows that expect a number, and every such row is one
        // strtod takes whole.
        QCOMPARE(*value, *reference(text));
        // -0.0 == 0.0 holds for doubles, so the value comparison cannot tell them apart, and the
        // "negative zero" row relies on this sign check.
        QCOMPARE(std::signbit(*value), std::signbit(*reference(text)));
    }

    // Short numbers of every shape, against the full reading, bit for bit.
    void shortNumbersReadExactly()
    {
        // A fixed seed draws the same texts on every run, so a failing text can be reproduced.
        QRandomGenerator random(20260304);
        for (int i = 0; i < 20000; ++i) {
            // bounded's upper limit is exclusive, so there are 0 to 8 whole digits.
            const int wholeDigits = random.bounded(0, 9);
            // With no whole digit there is at least one fraction digit, so the text is never empty
            // or "." alone; the total is at most 15 digits, e.g. 8 whole digits allow 0 to 7
            // fraction digits.
            const int fractionDigits = random.bounded(wholeDigits == 0 ? 1 : 0, 16 - wholeDigits);
            // One text in four is negative.
            QByteArray text = random.bounded(4) == 0 ? "-" : "";
            for (int d = 0; d < wholeDigits; ++d)
                text += char('0' + random.bounded(10));
            // With no fraction digits the point is added half the time, giving both "12." and
            // "12".
            if (fractionDigits > 0 || random.bounded(2) == 0)
                text += '.';
            for (int d = 0; d < fractionDigits; ++d)
                text += char('0' + random.bounded(10));
            const std::optional<double> value = DataText::parseDecimal(text);
            QVERIFY2(value.has_value(), text.constData());
            QVERIFY2(*value == *reference(text) && std::signbit(*value) == std::signbit(*reference(text)), text.constData());
        }
    }
};

QTEST_MAIN(TestDataText)
#include "tst_datatext.moc"
