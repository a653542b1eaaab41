#include "RecordingStatusSink.h"
#include "TestFiles.h"
#include "TestImageSettings.h"
#include "TestPaths.h"

#include "images/ImageFileWriter.h"
#include "transfer/ImageTable.h"
#include "transfer/PluPreparation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The PLU pass of a download, prepared in memory: the same PLU file and files beside it for the
// same kind of scale give the images built before; any change to what the images are made of
// builds them anew, and the image files always end up holding the images last prepared.
namespace {

enum class Change {
    Nothing,
    PluFileTouched, // same bytes, a newer time
    PluFileRewritten, // other bytes of the same size, the old time put back
    MessageFileTouched,
    InfoFileAdded,
    OtherPluClass,
    OtherFirmware, // facts of the scale that the PLU images do not depend on
    OtherSettings,
    ImageFileDeleted, // an output, not an input
};

const QDateTime Yesterday = QDateTime::currentDateTime().addDays(-1);

bool setTime(const QString& path, const QDateTime& time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

ImageTarget target5120()
{
    ImageTarget target;
    target.pluClass = PluClass::Plu5120;
    return target;
}

// The name bytes of the first PLU slot of a PLU image.
QByteArray firstName(const PluPreparation& prepared)
{
    return prepared.Images->bytes(ImageTable::Index::Plu).mid(3, 10);
}

} // namespace

class TestPluPreparation : public QObject
{
    Q_OBJECT
    QTemporaryDir FDir;
    QString FFolder;
    int FCase = 0;

private slots:
    void init()
    {
        FFolder = QDir(FDir.path()).filePath(QString::number(++FCase)) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(FFolder));
        QVERIFY(QFile::copy(QStringLiteral(TESSRA_TEST_DATA_DIR "/images/five.TXP"), FFolder + QStringLiteral("shop.TXP")));
        QVERIFY(writeFile(FFolder + QStringLiteral("shop.MSG"), "Fresh\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"));
        // Files of a day ago: a change made now is a change of time as well.
        for (const char* name : { "shop.TXP", "shop.MSG" })
            QVERIFY(setTime(FFolder + QLatin1String(name), Yesterday));
    }

    void theSameInputsGiveTheImagesBuiltBefore_data()
    {
        QTest::addColumn<int>("changeNumber");
        QTest::addColumn<bool>("reused");
        QTest::newRow("nothing changed") << int(Change::Nothing) << true;
        QTest::newRow("PLU file touched") << int(Change::PluFileTouched) << false;
        QTest::newRow("PLU file rewritten within its time") << int(Change::PluFileRewritten) << false;
        QTest::newRow("message file touched") << int(Change::MessageFileTouched) << false;
        QTest::newRow("information file added") << int(Change::InfoFileAdded) << false;
        QTest::newRow("scale of another PLU class") << int(Change::OtherPluClass) << false;
        QTest::newRow("scale of another firmware") << int(Change::OtherFirmware) << true;
        QTest::newRow("other settings") << int(Change::OtherSettings) << false;
        QTest::newRow("PLU.USR deleted") << int(Change::ImageFileDeleted) << true;
    }
    void theSameInputsGiveTheImagesBuiltBefore()
    {
        QFETCH(int, changeNumber);
        const auto change = static_cast<Change>(changeNumber);
        QFETCH(bool, reused);
        const QString txp = FFolder + QStringLiteral("shop.TXP");
        ImageSettings settings = englishImageSettings(FFolder);
        ImageTarget target = target5120();
        RecordingStatusSink status;
        const PluPreparation first = PluPreparation::build(txp, settings, target, status);
        QVERIFY(first.Ok);
        QCOMPARE(firstName(first), QByteArray("Apple     "));
        QVERIFY(ImageFileWriter::wait().isEmpty());

        switch (change) {
        case Change::Nothing:
            break;
        case Change::PluFileTouched:
            QVERIFY(setTime(txp, QDateTime::currentDateTime()));
            break;
        case Change::PluFileRewritten: {
            QByteArray text = readFile(txp);
            text.replace("Apple", "Peach");
            QVERIFY(writeFile(txp, text));
            QVERIFY(setTime(txp, Yesterday));
            break;
        }
        case Change::MessageFileTouched:
            QVERIFY(setTime(FFolder + QStringLiteral("shop.MSG"), QDateTime::currentDateTime()));
            break;
        case Change::InfoFileAdded:
            QVERIFY(writeFile(FFolder + QStringLiteral("shop.INFO"), "Shop of the day\r\n"));
            break;
        case Change::OtherPluClass:
            target.pluClass = PluClass::Plu1024;
            break;
        case Change::OtherFirmware:
            target.firmwareNumber = 5472;
            target.labelFlags = { 1, 0, 0 };
            break;
        case Change::OtherSettings:
            settings.useMessage2 = true;
            break;
        case Change::ImageFileDeleted:
            QVERIFY(QFile::remove(FFolder + QStringLiteral("PLU.USR")));
            break;
        }

        const int builtBefore = PluPreparation::built();
        const int reusedBefore = PluPreparation::reused();
        const PluPreparation second = PluPreparation::build(txp, settings, target, status);
        QVERIFY(second.Ok);
        QCOMPARE(PluPreparation::reused() - reusedBefore, reused ? 1 : 0);
        QCOMPARE(PluPreparation::built() - builtBefore, reused ? 0 : 1);
        QCOMPARE(second.Images == first.Images, reused);
        QCOMPARE(firstName(second), QByteArray(change == Change::PluFileRewritten ? "Peach     " : "Apple     "));
        // The files hold what was prepared, whether built or found.
        QVERIFY(ImageFileWriter::wait().isEmpty());
        QCOMPARE(readFile(FFolder + QStringLiteral("PLU.USR")), second.Images->bytes(ImageTable::Index::Plu));
        QCOMPARE(readFile(FFolder + QStringLiteral("MES.USR")), second.Images->bytes(ImageTable::Index::Message));
        QVERIFY(status.lines.isEmpty());
    }

    // Images found built before are written again when another preparation wrote its files in
    // between: after a run the files hold the last scale's images, not the last ones built.
    void theFilesFollowTheLastPreparation()
    {
        const QString txp = FFolder + QStringLiteral("shop.TXP");
        const ImageSettings settings = englishImageSettings(FFolder);
        ImageTarget noLimit;
        noLimit.pluClass = PluClass::NoLimit;
        RecordingStatusSink status;
        const PluPreparation large = PluPreparation::build(txp, settings, target5120(), status);
        const PluPreparation other = PluPreparation::build(txp, settings, noLimit, status);
        QVERIFY(large.Ok && other.Ok);
        QVERIFY(large.Images->bytes(ImageTable::Index::Plu) != other.Images->bytes(ImageTable::Index::Plu));
        QVERIFY(ImageFileWriter::wait().isEmpty());
        QCOMPARE(readFile(FFolder + QStringLiteral("PLU.USR")), other.Images->bytes(ImageTable::Index::Plu));
        const int builtBefore = PluPreparation::built();
        const PluPreparation again = PluPreparation::build(txp, settings, target5120(), status);
        QCOMPARE(PluPreparation::built(), builtBefore);
        QCOMPARE(again.Images, large.Images);
        QVERIFY(ImageFileWriter::wait().isEmpty());
        QCOMPARE(readFile(FFolder + QStringLiteral("PLU.USR")), large.Images->bytes(ImageTable::Index::Plu));
    }

    // A file that cannot be built is reported every time and never kept: once mended, it builds.
    void aFileThatCannotBeBuiltIsNotKept()
    {
        const QString plu = FFolder + QStringLiteral("junk.PLU");
        QVERIFY(writeFile(plu, QByteArray("PL\xFA\x00", 4)));
        const ImageSettings settings = englishImageSettings(FFolder);
        RecordingStatusSink status;
        QVERIFY(!PluPreparation::build(plu, settings, target5120(), status).Ok);
        QVERIFY(!PluPreparation::build(plu, settings, target5120(), status).Ok);
        QCOMPARE(status.lines.size(), 2);
        QVERIFY(status.lines.first().endsWith(QStringLiteral("junk.PLU: sPluVersionError")));
        QVERIFY(QFile::copy(FFolder + QStringLiteral("shop.TXP"), FFolder + QStringLiteral("mended.TXP")));
        RecordingStatusSink quiet;
        QVERIFY(PluPreparation::build(FFolder + QStringLiteral("mended.TXP"), settings, target5120(), quiet).Ok);
        QVERIFY(ImageFileWriter::wait().isEmpty());
        QVERIFY(QFile::remove(plu));
        QVERIFY(QFile::rename(FFolder + QStringLiteral("mended.PLU"), plu));
        const PluPreparation mended = PluPreparation::build(plu, settings, target5120(), quiet);
        QVERIFY(mended.Ok);
        QCOMPARE(firstName(mended), QByteArray("Apple     "));
        QVERIFY(quiet.lines.isEmpty());
    }
};

QTEST_MAIN(TestPluPreparation)
#include "tst_plupreparation.moc"
