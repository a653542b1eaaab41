#include "images/ScaleCodeMap.h"
#include "images/ScaleCodes.h"

#include "TempHome.h"
#include "TestImageSettings.h"

#include <QTest>

// The codes a PLU build gives names and the way back that the account upload takes agree: every
// character comes back from its code.
class TestScaleCodeMap : public QObject
{
    Q_OBJECT
private slots:
    void codesComeBack_data()
    {
        QTest::addColumn<int>("pluClass");
        QTest::addColumn<bool>("fullCode");
        QTest::newRow("1024") << int(PluClass::Plu1024) << false;
        QTest::newRow("5120") << int(PluClass::Plu5120) << false;
        QTest::newRow("no limit") << int(PluClass::NoLimit) << false;
        QTest::newRow("full code") << int(PluClass::Plu5120) << true;
    }
    void codesComeBack()
    {
        QFETCH(int, pluClass);
        QFETCH(bool, fullCode);
        TempHome home;
        ImageSettings settings = chineseImageSettings(home.path());
        settings.fullCode = fullCode;
        settings.dbcsFaceName = "WenQuanYi Zen Hei";
        // Past the 1500 characters a 1024-PLU scale takes, so the last ones go to its user font.
        QList<quint16> lfzk = fixtureLfzkList();
        for (int first = 0xB0; lfzk.size() < 1505; ++first) {
            for (int second = 0xA1; second <= 0xFE && lfzk.size() < 1505; ++second)
                lfzk.append(static_cast<quint16>(first * 256 + second));
        }
        ImageTarget target;
        target.pluClass = static_cast<PluClass>(pluClass);
        ScaleCodes codes(lfzk, settings, target);
        const QList<quint16> characters { lfzk.at(0), lfzk.at(5), lfzk.at(1499), lfzk.at(1503), 0xD6D0, 0xCEC4, lfzk.at(5) };
        QList<quint16> encoded;
        for (quint16 character : characters)
            encoded.append(codes.codeFor(character));
        const ScaleCodeMap map(lfzk, codes.userFont(), static_cast<PluClass>(pluClass), fullCode);
        for (qsizetype i = 0; i < characters.size(); ++i)
            QCOMPARE(map.characterFor(encoded.at(i)), characters.at(i));
    }
};

QTEST_MAIN(TestScaleCodeMap)
#include "tst_scalecodemap.moc"
