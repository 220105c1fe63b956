// The built game killed at random moments while it writes the store through its own screens:
// the options screen storing its five settings on the way out, and the result entry storing the
// typed name as the tournament's player and in the score record. After every kill the store
// opens and holds each of those records wholly from one write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/store/Store.h"
#include "support/GameBot.h"
#include "tournament/RecordKeys.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

using testsupport::CGameBot;
using testsupport::CTempDir;

namespace {

struct Settings {
    uint32_t sound = 9, volume = 999, music = 9, burst = 9, hiding = 9;
};

Settings ReadSettings()
{
    RegistryKey app;
    OpenAppKey(app);
    Settings s;
    ReadDword(app, u"MUSIC_ONOFF", s.sound);
    ReadDword(app, u"SOUND_VOLUME", s.volume);
    ReadDword(app, u"BACK_MUSIC", s.music);
    ReadDword(app, u"BURST_BALLS", s.burst);
    ReadDword(app, u"HIDING_BALLS", s.hiding);
    return s;
}

// The local tournament's player and the names of its score records.
void ReadNames(std::string& player, std::vector<std::string>& names)
{
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    const TournamentRecord* local = list.FindTournament(0);
    ASSERT_NE(local, nullptr);
    player = local->player.ToUtf8();
    CScoreTable table;
    table.LoadScores(*local);
    names.clear();
    for (int32_t i = 0; i < table.Count(); ++i) names.push_back(table.GetScore(i)->playerName.ToUtf8());
}

// A killed game's process ends a moment after its wrapper; until then it holds the store's lock
// and a new start would only find it "already running".
void AwaitLockReleased(const CTempDir& dir)
{
    const std::string lock = dir.File("registry.sqlite.lock");
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int fd = open(lock.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return;
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        if (free) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the killed game still holds " << lock;
}

void OpenGameStore(const CTempDir& dir)
{
    AwaitLockReleased(dir);
    std::string message;
    ASSERT_TRUE(platform::OpenStore(dir.File("registry.sqlite"), message)) << message;
}

// Into the options screen, the sound and the hiding switch flipped, out again: every round
// stores sound and burst equal and hiding the opposite, all three unlike the round before.
const std::string kOptionsRound =
    "tap 162 144\nuntil-screen 5 1000\nwait 100\ntap 240 101\nwait 50\ntap 205 168\nwait 50\n"
    "tap 28 47\nuntil-screen 1 1000\nwait 100\n";

}  // namespace

TEST(StoreKill, OptionsKilledWhileStoringKeepTheSettingsWhole)
{
    CTempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    constexpr int kRounds = 30;
    std::string rounds;
    for (int r = 0; r < kRounds; ++r) rounds += kOptionsRound;
    const auto commands = std::count(rounds.begin(), rounds.end(), '\n');

    // One whole batch, answered command by command, tells how long the kills may take to come.
    auto begun = std::chrono::steady_clock::now();
    {
        CGameBot bot(dir);
        ASSERT_TRUE(bot.Cmd("until-screen 1 10000")) << bot.Last();
        begun = std::chrono::steady_clock::now();
        for (const char* line = rounds.c_str(); *line;) {
            const char* end = std::strchr(line, '\n');
            ASSERT_TRUE(bot.Cmd(std::string(line, end))) << bot.Last();
            line = end + 1;
        }
    }
    const auto batchUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);
    ASSERT_GT(commands, 0);

    int changed = 0;
    OpenGameStore(dir);
    Settings last = ReadSettings();
    platform::CloseStore();
    // A loaded machine can slow the game so that a run of kills all fall between writes; more
    // kills follow then, within a bound.
    for (int kill = 0; (kill < 24 || changed == 0) && kill < 96 && !HasFailure(); ++kill) {
        {
            CGameBot bot(dir);
            ASSERT_TRUE(bot.Cmd("until-screen 1 10000")) << bot.Last();
            bot.Send(rounds);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (batchUs.count() + 1)));
            bot.Kill();
        }
        OpenGameStore(dir);
        const Settings s = ReadSettings();
        platform::CloseStore();
        SCOPED_TRACE("after kill " + std::to_string(kill));
        EXPECT_EQ(s.volume, 50u);
        EXPECT_EQ(s.sound, s.burst) << "sound from one write, burst from another";
        EXPECT_NE(s.burst, s.hiding) << "burst and hiding from different writes";
        if (s.sound != last.sound) ++changed;
        last = s;
    }
    // Kills after an odd number of rounds change what is stored.
    EXPECT_GT(changed, 0) << "the kills never came among the writes";
}

TEST(StoreKill, ResultEntryKilledWhileStoringKeepsPlayerAndRecordAgreeing)
{
    CTempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // The kill closes in on the moment the name is stored: later after a kill that came before
    // it (quickly, for slow builds), earlier after one that came after, with some jitter.
    int delayUs = 50000;
    int named = 0, stored = 0;
    for (int game = 0; game < 20 && named < 10 && !HasFailure(); ++game) {
        {
            CGameBot bot(dir);
            ASSERT_TRUE(bot.ToGame()) << bot.Last();
            const auto end = bot.PlayUntilStuck(true);
            ASSERT_FALSE(end.is_null()) << bot.Last();
            // A result below the first five goes to the score table instead.
            if (!bot.Cmd("until-screen 100 8000") || !bot.Cmd("wait 100")) continue;
            std::string clear;
            for (int i = 0; i < 7; ++i) clear += "key backspace\nwait 100\n";  // "Player" or "n<game>"
            // Typed keys wait their turn behind the key flashes: Enter only after they are in.
            bot.Send(clear + "type n" + std::to_string(game) + "\nwait 500\nkey enter\nwait 200\n");
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs / 2 + random() % delayUs));
            bot.Kill();
            ++named;
        }
        OpenGameStore(dir);
        std::string player;
        std::vector<std::string> names;
        ReadNames(player, names);
        platform::CloseStore();
        SCOPED_TRACE("after game " + std::to_string(game));
        bool found = player == "Player";
        for (const std::string& name : names) found = found || name == player;
        EXPECT_TRUE(found) << "the player " << player << " has no record of that name";
        const bool nameStored = player == "n" + std::to_string(game);
        stored += nameStored;
        delayUs = nameStored ? std::max(1000, delayUs * 3 / 4) : std::min(5000000, delayUs * 2);
    }
    EXPECT_GT(named, 2) << "too few games reached the result entry";
    EXPECT_GT(stored, 0) << "no kill came after the name was stored";
}
