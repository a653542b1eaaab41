#pragma once

#include <QString>

struct WorkflowContext;

// What the PLU transfers ask of the exchange with the shop's other programs: a program the shop
// runs before a transfer (it may decline the transfer), and fetching the files from the shop's
// FTP server. This base class is the installation without either: every program "runs" and
// allows the transfer, fetching is off, so the files are taken from the work directory as they
// are. The exchange with other programs derives from it.
class ExchangeHooks
{
public:
    enum class Program {
        BeforeDownloadPlu, // [App] App1
        BeforeUpdate, // [App] App2, before Update PLU and Update price
    };

    virtual ~ExchangeHooks() = default;

    // Called first by every run that uses the hooks, on the run's thread: the run's settings, its
    // folders, its status text and its stop.
    virtual void attach(WorkflowContext& context);

    // Runs the shop's program before a transfer; false: the transfer visits no scale.
    virtual bool RunExternalProgram(Program program);
    // Whether the files of a transfer are fetched from the FTP server first.
    virtual bool fetchingOn() const;
    virtual bool FtpConnect();
    // Fetches the file of that name from the server into the work directory.
    virtual bool FtpGet(const QString& fileName);
    virtual void FtpDisconnect();
};
