#pragma once

#include "ScaleConfig.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class FaultPlan;

// The command line of tessra-scale-sim.
struct SimOptions {
    // A failure mode given for one scale of a bus ("--drop 0.3@13"): it replaces the plain value
    // for that scale.
    struct ScaleFault {
        qint32 serialNo = 0;
        QString option; // "drop", "refuse", "corrupt", "corrupt-ack", "fake-ack", "stray", "delay" or "drop-limit"
        double value = 0.0;
    };

    QList<QPair<QHostAddress, quint16>> udp;
    QString serialDevice;
    ScaleConfig config;
    QString stateDirectory;
    QString transcriptPath;
    // The unread account a scale starts with when its state holds none: raw 128-byte records
    // from a file, then makeSales generated ones.
    QString salesFile;
    int makeSales = 0;
    double drop = 0.0;
    double refuse = 0.0;
    double corrupt = 0.0;
    double corruptAck = 0.0;
    double fakeAck = 0.0;
    double stray = 0.0;
    // Where fake acknowledgements and strays come from (null: each --udp address, another port).
    QHostAddress strayFrom;
    int delayMs = 0;
    int dropLimit = -1;
    quint32 seed = 1;
    // Every scale's serial number: one, or several sharing the serial line (a bus).
    QList<qint32> serialNumbers;
    QList<ScaleFault> scaleFaults;

    bool bus() const { return serialNumbers.size() > 1; }
    // The failure modes of one scale: the plain options, then those given for it.
    void applyFaults(FaultPlan& plan, qint32 serialNo) const;
    // Where one scale keeps its state and its transcript: the paths as given for a single scale;
    // on a bus the state directory's subdirectory named by the serial number and the transcript's
    // file name with "-N" before its extension (sim.log gives sim-13.log).
    QString stateDirectoryOf(qint32 serialNo) const;
    QString transcriptPathOf(qint32 serialNo) const;

    // arguments include the program name. Nothing, with the reason in error, when they are wrong.
    static std::optional<SimOptions> parse(const QStringList& arguments, QString* error);
    static QString usage();
};
