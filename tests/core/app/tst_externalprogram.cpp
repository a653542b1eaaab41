/*
 * Tests ExternalProgram against scripts written into a temporary home that the whole class shares.
 * initTestCase loads settings from that home before any message is read. writeRecorder makes a
 * shell script that saves its arguments to args.txt beside itself. The first test finds the script
 * by a name in another case, starts it and polls for args.txt. The data test checks that a missing
 * file, a non-executable file and an over-long command line each give their own outcome and a
 * message naming the program.
 */
#include "TempHome.h"

#include "app/ExternalProgram.h"
#include "config/SystemSettings.h"

#include <QFile>
#include <QTest>

// Starting the programs of the product family: found without regard to case, started with their
// arguments without waiting, and every way a start cannot happen told rather than silent.
class TestExternalProgram : public QObject
{
    Q_OBJECT
private:
    TempHome FHome;

    // A program that writes its arguments, one a line, to args.txt in its folder.
    QString writeRecorder(const QString& name)
    {
        // The script prints "$@" one per line, so args.txt holds each argument followed by a
        // newline.
        FHome.write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        // The owner execute bit lets the start succeed; plain.exe gets no such bit and fails to
        // start.
        QFile::setPermissions(FHome.file(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return FHome.file(name);
    }

private slots:
    void initTestCase() { LoadSystemSettings(FHome.path()); }

    void startsTheProgramWithItsArguments()
    {
        writeRecorder(QStringLiteral("NorPlu.EXE"));
        // The name asked for differs in case from the file on disk, and pathIn returns the name as
        // it is on disk.
        QVERIFY(ExternalProgram::exists(FHome.path(), "NORPLU.exe"));
        const QString program = ExternalProgram::pathIn(FHome.path(), "NORPLU.exe");
        QCOMPARE(program, FHome.file("NorPlu.EXE"));
        const ExternalProgram::Result result = ExternalProgram::start(program, { QStringLiteral("D"), QStringLiteral("7") }, FHome.path());
        QVERIFY2(result.started(), qPrintable(result.message()));
        QVERIFY(result.message().isEmpty());
        // start does not wait for the program, so the test polls for args.txt for up to five
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(FHome.read("args.txt"), QByteArray("D\n7\n"), 5000);
    }

    void startsThatCannotHappenAreTold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("argumentLength");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing") << QStringLiteral("NORLabel.exe") << 0 << int(ExternalProgram::Outcome::NotFound) << QStringLiteral("does not exist");
        QTest::newRow("not executable") << QStringLiteral("plain.exe") << 0 << int(ExternalProgram::Outcome::StartFailed)
                                        << QStringLiteral("could not be started");
        // A single 255-character argument makes the command line longer than the limit the message
        // names.
        QTest::newRow("command line too long") << QStringLiteral("Recorder.exe") << 255 << int(ExternalProgram::Outcome::CommandLineTooLong)
                                               << QStringLiteral("longer than 255 characters");
    }

    void startsThatCannotHappenAreTold()
    {
        QFETCH(QString, name);
        QFETCH(int, argumentLength);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        // The missing row writes no file, so NORLabel.exe stays absent in the shared home.
        if (name == QStringLiteral("plain.exe"))
            FHome.write(name, "MZ not a program here");
        else if (name == QStringLiteral("Recorder.exe"))
            writeRecorder(name);
        const QStringList arguments = argumentLength > 0 ? QStringList { QString(argumentLength, QLatin1Char('x')) } : QStringList {};
        const ExternalProgram::Result result = ExternalProgram::start(FHome.file(name), arguments, FHome.path());
        QCOMPARE(int(result.outcome), outcome);
        QVERIFY2(result.message().contains(message), qPrintable(result.message()));
        // Every outcome's message must also contain the program's file name.
        QVERIFY(result.message().contains(name));
    }
};

QTEST_GUILESS_MAIN(TestExternalProgram)
#include "tst_externalprogram.moc"
