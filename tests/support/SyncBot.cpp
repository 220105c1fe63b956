/*
 * Plays the synchronisation screens with taps and keys at fixed coordinates, and reads the results
 * from JSON dumps of the screen. Elements are recognised by layer number, with ElementAt as the
 * shared lookup. The bot has to be on the tournament screen, where ToTournaments leads, before the
 * dialog is filled or a run started.
 */
#include "support/SyncBot.h"

namespace testsupport {

bool ToTournaments(CGameBot& bot)
{
    return bot.Cmd("until-screen 1 10000") && bot.Cmd("tap 163 165") && bot.Cmd("until-screen 9 2000") &&
           bot.Cmd("wait 100");
}

// The result points into `dump`, which must outlive it. A negative `y` matches any height, and the
// first match wins.
const nlohmann::json* ElementAt(const nlohmann::json& dump, int z, int y)
{
    if (!dump.contains("elements")) return nullptr;
    for (const auto& e : dump["elements"])
        if (e["z"] == z && (y < 0 || e["y"] == y)) return &e;
    return nullptr;
}

std::string SyncStatus(const nlohmann::json& dump)
{
    const nlohmann::json* label = ElementAt(dump, 10001);
    return label ? (*label)["text"].get<std::string>() : "";
}

bool LoginDialogOpen(const nlohmann::json& dump) { return ElementAt(dump, 1000) != nullptr; }

std::vector<std::string> TournamentRows(const nlohmann::json& dump)
{
    std::vector<std::string> rows;
    if (!dump.contains("elements")) return rows;
    for (const auto& e : dump["elements"])
        if (e["z"] == 100 && e["class"] == "CLabel") rows.push_back(e["text"]);
    return rows;
}

bool FillLoginDialog(CGameBot& bot, const std::string& user, const std::string& password)
{
    if (!bot.Cmd("tap 105 221") || !bot.Cmd("wait 200")) return false;
    const nlohmann::json dialog = bot.Dump();
    const nlohmann::json* name = ElementAt(dialog, 1004, 49);
    if (!name) return false;
    // One backspace for each byte of the text the box held in the dump.
    for (size_t i = (*name)["text"].get<std::string>().size(); i > 0; --i)
        if (!bot.Cmd("key backspace")) return false;
    // A pause after typing, as a player makes before moving on.
    return bot.Cmd("type " + user) && bot.Cmd("wait 1500") && bot.Cmd("tap 200 96") && bot.Cmd("wait 200") &&
           bot.Cmd("type " + password) && bot.Cmd("wait 1500");
}

// Polls up to 600 times, 250 ms apart, noting a status only when it differs from the last one: A,
// A, B, then empty gives A, B.
SyncMessages RunSync(CGameBot& bot, nlohmann::json& after, const std::function<void(const std::string&)>& onPoll)
{
    SyncMessages messages;
    if (!bot.Cmd("tap 125 223")) return messages;
    for (int polls = 0; polls < 600; ++polls) {
        if (!bot.Cmd("wait 250")) break;
        after = bot.Dump();
        const std::string status = SyncStatus(after);
        // An empty status ends the run only after some message was seen; before that the box may
        // not be up yet. This last poll isn't passed to onPoll.
        if (status.empty() && !messages.empty()) break;
        if (!status.empty() && (messages.empty() || messages.back() != status)) messages.push_back(status);
        if (onPoll) onPoll(status);
    }
    return messages;
}

}  // namespace testsupport
