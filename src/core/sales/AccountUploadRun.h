#pragma once

#include "AccountFiles.h"
#include "DepartmentTable.h"
#include "SalesDatabase.h"
#include "SalesSettings.h"

#include "images/ImageTarget.h"
#include "images/ScaleCodeMap.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class SalesWriter;

// What the scales of one account upload share: the run's settings, the one sales writer, the
// account files, the department settings and the LFZK list. It also keeps which stored rows the
// run's account files received, and hands them over as delivered when the run is over: a run that
// is cut short leaves them pending, and the next run writes them into its own files.
// Sessions of the run may call it from several threads.
class AccountUploadRun
{
public:
    AccountUploadRun(SalesSettings settings, SalesWriter& writer);

    const SalesSettings& settings() const { return FSettings; }
    SalesWriter& writer() { return FWriter; }
    std::shared_ptr<const DepartmentTable> departments() const { return FDepartments; }

    // Before the first scale: the database is open, both account files are removed and get the
    // lines of sales that earlier runs stored but never delivered, the department settings are
    // loaded. lines receives what the status window shows. False when the run cannot go on (the
    // database or the account files cannot be used, or the department settings of a "SINGAPORE"
    // installation cannot be read).
    bool begin(QStringList& lines);

    // How a scale's names are read: the installation's language and code map with this scale's
    // class and user font (the characters it was given, in order).
    AccountDecoding decodingFor(PluClass pluClass, int nameWidth, QList<quint16> userFont = {}) const;

    // Appends the lines of one scale's stored sales as one block. False with the reason when the
    // files cannot take them (the files are then left as they were).
    bool writeLines(const StoredBatch& stored, QString* error);

    // After the last scale: the rows the run's files hold are delivered. False with the reason
    // when the database could not record it (the rows then come again in the next run's files).
    bool finish(QString* error);

private:
    SalesSettings FSettings;
    SalesWriter& FWriter;
    AccountFiles FFiles;
    std::shared_ptr<const DepartmentTable> FDepartments;
    QList<quint16> FLfzk;
    QMutex FMutex;
    QList<PendingSales> FWritten;
};
