#pragma once
// Driving the tournament screen's synchronisation through a CGameBot, as a player would: to the
// screen from the menu, the login dialog filled on real keys, Synchronize... tapped and every
// status message noted until the box goes. Shared by the runs against the fake and the real
// server.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/GameBot.h"

namespace testsupport {

using SyncMessages = std::vector<std::string>;

// From the splash through the menu to the tournament screen.
bool ToTournaments(CGameBot& bot);
// The dump's element on layer `z` (and at `y` when given), or null.
const nlohmann::json* ElementAt(const nlohmann::json& dump, int z, int y = -1);
// The status message shown, or empty.
std::string SyncStatus(const nlohmann::json& dump);
bool LoginDialogOpen(const nlohmann::json& dump);
// The tournament rows the screen lists.
std::vector<std::string> TournamentRows(const nlohmann::json& dump);
// Opens the dialog and types the name (replacing what the box holds) and the password.
bool FillLoginDialog(CGameBot& bot, const std::string& user, const std::string& password);
// Taps Synchronize... and answers the messages in order; the dump after the run in `after`.
// `onPoll` sees every poll's status.
SyncMessages RunSync(CGameBot& bot, nlohmann::json& after,
                     const std::function<void(const std::string&)>& onPoll = {});

}  // namespace testsupport
