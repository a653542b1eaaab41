#pragma once

#include <QString>

class ExchangeHooks;
struct ImageSettings;
struct SessionContext;

// The message update for one connected scale, after its PLU update: the ".MSU" file beside the
// update file (made from the ".ini" file of that name when there is one) is built into MES.USR
// and sent with the user font that its characters need. It comes with the files fetched from the
// shop's FTP server: with fetching off it does nothing and succeeds.
namespace MessageUpdate {

bool run(SessionContext& session, const QString& updateFile, const ImageSettings& settings, ExchangeHooks& exchange);

} // namespace MessageUpdate
