#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct DownloadChoice;

// The demo installation that "tessra --demo" and "tessra-cli demo" start on: a program folder
// whose scale list holds four simulated scales on 127.0.0.2 to 127.0.0.5 (two PLU classes and
// three kinds), a second list of three simulated scales sharing one serial line (the link's
// COM1, a pseudo-terminal pair, so "Broadcast data" works there), and a sample PLU file, its
// message file and a label file in the work folder "work".
namespace DemoHome {

struct Scale {
    QByteArray Address;
    QByteArray PluClass; // the simulator's --class
    QByteArray Kind; // the simulator's --kind
    qint32 SerialNo = 0;
};

inline constexpr char WorkFolder[] = "work";
inline constexpr char ListFile[] = "DEMO.L32";
inline constexpr char SerialListFile[] = "SERIAL.L32";
inline constexpr char PluFile[] = "DEMO.TXP";
inline constexpr char MessageFile[] = "DEMO.MSG";
inline constexpr char LabelFile[] = "D0.SCR";

// The scales on UDP, one simulator each.
QList<Scale> scales();
// The scales on the serial line, one simulator for all; their Address is the serial number.
QList<Scale> serialScales();
// The link's port for the serial line: COM1, whose device is the PC's end of the line.
inline constexpr int SerialPort = 1;
// The two ends of the serial line, links to pseudo-terminals made when the simulators start.
QString pcLine(const QString& programFolder);
QString scaleLine(const QString& programFolder);

// The folder "demo-home" beside the executable: the demo's home when no other is given.
QString defaultFolder(const QString& executableFolder);

// Writes whatever part of the demo the folder lacks: the folder itself, the work folder with the
// sample files and both scale lists, and the SYSTEM.CFG keys that point at them (the list opened
// at start-up, COM1 on the serial line at its fastest speed, short broadcast delays: simulated
// scales need no time to store what they get). Nothing that exists is replaced, so a demo the user has changed stays as it is. False
// with the reason when a file could not be written.
bool prepare(const QString& programFolder, QString* error);

// The tessra-scale-sim command line of a demo scale on UDP, keeping its state in the program folder.
QStringList simulatorArguments(const Scale& scale, const QString& programFolder);
// The tessra-scale-sim command line of the scales on the serial line.
QStringList serialSimulatorArguments(const QString& programFolder);
// The socat command line that makes the serial line: two linked pseudo-terminals.
QStringList serialLineArguments(const QString& programFolder);

// What the demo's download sends: the PLU data and the first label format.
DownloadChoice downloadChoice();

// The sample files, as written.
QByteArray pluFileBytes();
QByteArray messageFileBytes();
QByteArray labelFileBytes();

} // namespace DemoHome
