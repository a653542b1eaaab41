#pragma once

class ExchangeHooks;
struct ImageSettings;
struct PreparedUpdate;
struct SessionContext;

// The PLU update for one connected scale: the update records of the prepared update file (or, for
// a ".TXT" file, its full PLU images), under the Chinese language code with the scale's user font
// read back and continued and, in China, the other-font pack when a name needs a rare character.
// The image files are written into the program folder for people and tools to look at.
namespace PluUpdateStep {

// fetch: the file may be fetched from the shop's FTP server first (when fetching is on).
bool run(SessionContext& session, const PreparedUpdate& update, const ImageSettings& settings, ExchangeHooks& exchange, bool fetch);

} // namespace PluUpdateStep
