#pragma once

#include "PluRunWorkflow.h"

// "Download PLU": the complete PLU data of each selected scale, as "Download data" sends it with
// PLU data alone: the row's PLU file (the nearest filled PLU cell at or above it) is built for the
// scale, its PLU and message areas are cleared and PLU.USR, MES.USR and under the Chinese
// language code the user font go out. The whole step is tried once more after a failure. A
// ".TXT" PLU file first gets the lines of the row's second file (the nearest filled hotkey cell;
// in Szechwan the update-file cell of row 1 when it is filled) appended; the file as it was is
// kept beside it as ".tmp", and later runs append to that one, so the lines are never appended
// twice. A machine's task moves the PLU file to the done directory after success.
class DownloadPluWorkflow : public PluRunWorkflow
{
public:
    DownloadPluWorkflow(ScaleListSnapshot list, ImageSettings settings, PluRunOptions options = {});

    QString name() const override { return QStringLiteral("download-plu"); }
    bool waitsWhenBusy() const override { return true; }

    QString pluFileOf(int row, const QString& workDirectory) const;
    // city: [Language] City of the run.
    QString secondFileOf(int row, const QString& workDirectory, const QByteArray& city) const;

protected:
    void PrepareLink(TPBusComm& link) override;
    StepResult ScaleSteps(SessionContext& session, const ScaleVisit& visit) override;
    int LfzkTableSize(SessionContext& session) const override;

private:
    bool downloadPlu(SessionContext& session, const ScaleVisit& visit, const QString& source);
    // The ".TXT" file with the second file's lines appended; false (with a line) when it cannot be written.
    bool appendSecondFile(SessionContext& session, const QString& source, const QString& second) const;
    bool clearTables(SessionContext& session) const;
};
