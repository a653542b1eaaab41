#pragma once

#include "SalesDatabase.h"

#include "link/ScaleCapabilities.h"

#include <QByteArray>
#include <QString>

#include <functional>

class AccountUploadRun;
class StatusLines;
class TPBusComm;
class UploadStream;

// One connected scale's account: every record is read, the records are stored (one transaction
// for the scale, through the run's sales writer, begun while they are still read), their lines go
// to the account files, and only then is the scale told to clear its account (0x84 on a no-limit
// scale) or that its pages are read (0x0E/0x17 on the others). A failure before the clear leaves
// the scale's account as it was; a failed clear leaves the stored records known, so the next
// upload does not store them again.
class AccountTransfer
{
public:
    AccountTransfer(TPBusComm& link, StatusLines& status, const ScaleCapabilities& capabilities, AccountUploadRun& run,
                    std::function<bool()> stopRequested);

    // The scale's records under scaleId (its address text). True when its account was stored and
    // cleared; false with the failure's lines added.
    bool run(const QByteArray& scaleId);

    // The most records a no-limit scale's account can be read in: two to a block, block numbers
    // of 16 bits.
    static constexpr qint64 MaxNoLimitRecords = 2 * 65536;

private:
    bool readNoLimit(UploadStream& batch);
    bool readPages(UploadStream& batch, quint16& lastPage);
    bool readPageRange(UploadStream& batch, quint16 first, int count, const char* progressKey);
    // Finishes storing the records and writes their lines; false with the line added.
    bool store(UploadStream& batch);
    bool communicationFailed();

    TPBusComm& FLink;
    StatusLines& FStatus;
    const ScaleCapabilities& FCapabilities;
    AccountUploadRun& FRun;
    std::function<bool()> FStopRequested;
};
