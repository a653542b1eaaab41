#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The demo installation that "tessra --demo" starts on: a program folder whose scale list holds
// four simulated scales on 127.0.0.2 to 127.0.0.5 (two PLU classes and three kinds), with a
// sample PLU file, its message file and a label file in the work folder "work".
namespace DemoHome {

struct Scale {
    QByteArray Address;
    QByteArray PluClass; // the simulator's --class
    QByteArray Kind; // the simulator's --kind
    qint32 SerialNo = 0;
};

inline constexpr char WorkFolder[] = "work";
inline constexpr char ListFile[] = "DEMO.L32";
inline constexpr char PluFile[] = "DEMO.TXP";
inline constexpr char MessageFile[] = "DEMO.MSG";
inline constexpr char LabelFile[] = "D0.SCR";

QList<Scale> scales();

// The folder "demo-home" beside the executable: the demo's home when no other is given.
QString defaultFolder(const QString& executableFolder);

// Writes whatever part of the demo the folder lacks: the work folder with the sample files and
// the scale list, and the SYSTEM.CFG keys that point at them. Nothing that exists is replaced,
// so a demo the user has changed stays as it is. False with the reason when a file could not
// be written.
bool prepare(const QString& programFolder, QString* error);

// The tessra-scale-sim command line of a demo scale, keeping its state in the program folder.
QStringList simulatorArguments(const Scale& scale, const QString& programFolder);

// The sample files, as written.
QByteArray pluFileBytes();
QByteArray messageFileBytes();
QByteArray labelFileBytes();

} // namespace DemoHome
