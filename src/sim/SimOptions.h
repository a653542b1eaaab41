#pragma once

#include "ScaleConfig.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The command line of tessra-scale-sim.
struct SimOptions {
    QList<QPair<QHostAddress, quint16>> udp;
    QString serialDevice;
    ScaleConfig config;
    QString stateDirectory;
    QString transcriptPath;
    double drop = 0.0;
    double refuse = 0.0;
    double corrupt = 0.0;
    int delayMs = 0;
    quint32 seed = 1;

    // arguments include the program name. Nothing, with the reason in error, when they are wrong.
    static std::optional<SimOptions> parse(const QStringList& arguments, QString* error);
    static QString usage();
};
