/*
 * Sends the sales the central store has not confirmed. It reads the [Central] settings, opens the
 * sales database through a SalesWriter, runs one CentralSync and reports the counts. Exit codes:
 * Usage when no store is set, Failed when the database does not open or the sync is not reached,
 * Done otherwise.
 */
#include "SyncCentralCommand.h"

#include "config/TConfig.h"
#include "sales/SalesSettings.h"
#include "sales/SalesWriter.h"
#include "sales/central/CentralSync.h"

#include <QDir>

int SyncCentralCommand::execute(const CommandLine&, Console& console)
{
    const std::optional<CentralSettings> central = CentralSettings::read(GetConfig().file());
    // The settings are checked before the database is opened, so a missing setting is always
    // reported as a usage error, even when the database could not be opened.
    if (!central) {
        console.err << "tessra-cli sync-central: no central store is set (SYSTEM.CFG [Central] URL and ShopId)\n";
        return ExitCode::Usage;
    }
    const SalesSettings settings = SalesSettings::fromProcess();
    SalesWriter writer(settings);
    const QString openError = writer.openError();
    if (!openError.isEmpty()) {
        console.err << "tessra-cli sync-central: " << QDir::toNativeSeparators(settings.databasePath()) << ": " << openError << '\n';
        return ExitCode::Failed;
    }
    const CentralSyncResult result = CentralSync(*central, writer).run();
    if (!result.reached) {
        console.err << "tessra-cli sync-central: " << result.error << '\n';
        // On failure the counts go to the report and the summary, and nothing goes to standard
        // output. The waiting count tells how many sales are left for the next sync.
        console.report << result.sent << " sales sent, " << result.waiting << " waiting\n";
        console.summary = QStringLiteral("sync-central: failed, %1 sales waiting").arg(result.waiting);
        return ExitCode::Failed;
    }
    console.out << result.sent << " sales sent\n";
    console.summary = QStringLiteral("sync-central: %1 sales sent").arg(result.sent);
    return ExitCode::Done;
}
