#include "config/PasswordCipher.h"

#include <QTest>

// The password cipher: DES blocks of 8 with zero padding, the stored hexadecimal form, and the
// refusals. The expected cipher bytes were made independently with
// "openssl enc -des-ecb -nopad" and the program's key.
class TestPasswordCipher : public QObject
{
    Q_OBJECT

private slots:
    void encipherAndBack_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("four digits") << QByteArray("2580") << 8;
        QTest::newRow("8 characters") << QByteArray("12345678") << 8;
        QTest::newRow("9 characters") << QByteArray("123456789") << 16;
        QTest::newRow("a zero byte inside") << QByteArray("ab\0cd", 5) << 8;
        QTest::newRow("code-page bytes") << QByteArray("\xC4\xE3\xBA\xC3") << 8;
    }
    void encipherAndBack()
    {
        QFETCH(QByteArray, plain);
        QFETCH(int, length);
        const std::optional<QByteArray> cipher = EncryptPassword(plain);
        QVERIFY(cipher);
        QCOMPARE(cipher->size(), length);
        QCOMPARE(DecryptPassword(*cipher), plain);
        const std::optional<QByteArray> stored = PasswordCipher::storedForm(plain);
        QVERIFY(stored);
        QCOMPARE(*stored, cipher->toHex());
        QCOMPARE(PasswordCipher::fromStoredForm(*stored), plain);
    }

    void theCipherIsDes()
    {
        QCOMPARE(EncryptPassword("123456789")->toHex(), QByteArray("9727421388fbfc814ced091623da14c4"));
        // A part block at the end is ignored.
        QCOMPARE(DecryptPassword(QByteArray::fromHex("9727421388fbfc81" "4ced09")), QByteArray("12345678"));
    }

    void refusals()
    {
        QString error;
        QVERIFY(!EncryptPassword(QByteArray("abc\0", 4), &error));
        QCOMPARE(error, QStringLiteral("Error: the last char is NULL char."));
        for (const QByteArray& stored : { QByteArray("zz"), QByteArray("123"), QByteArray("97 27") })
            QCOMPARE(PasswordCipher::fromStoredForm(stored), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestPasswordCipher)
#include "tst_passwordcipher.moc"
