// Stores that cannot be written or do not belong together with what is beside them: each is
// said in one line naming the file, leaves every file as it was, and loses none of the player's
// records; and the log of a store that was killed is still its own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/Store.h"
#include "support/Process.h"
#include "support/SeedScores.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

using testsupport::CTempDir;
using testsupport::ReadTextFile;
using testsupport::WriteTextFile;

namespace {

constexpr uid_t kNobody = 65534;

// Every file in the folder with its size and a hash of its bytes (folders as "(folder)"), short
// enough to print.
std::map<std::string, std::string> Snapshot(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string bytes = entry.is_directory() ? "" : ReadTextFile(entry.path());
        files[entry.path().filename()] = entry.is_directory() ? "(folder)"
                                                              : std::to_string(bytes.size()) + " bytes, hash " +
                                                                    std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

void OpenOrFail(const std::string& path)
{
    std::string message;
    ASSERT_TRUE(platform::OpenStore(path, message)) << message;
}

// The player's records: an alias and a local table of eight results.
void SeedPlayer(const std::string& path, const char* alias = "Ann")
{
    OpenOrFail(path);
    RegistryKey app;
    OpenAppKey(app);
    ASSERT_TRUE(WriteString(app, u"USER_ALIAS", CWString::FromUtf8(alias)));
    std::vector<testsupport::SeedEntry> entries;
    for (uint32_t i = 0; i < 8; ++i) entries.push_back({100 * (i + 1), alias});
    testsupport::SeedLocalScores(alias, entries);
}

// What the open store holds of the player: the alias and the names and scores of the table.
std::string PlayerRecords()
{
    RegistryKey app;
    OpenAppKey(app);
    CWString alias(u"(none)");
    ReadString(app, u"USER_ALIAS", alias);
    std::string text = alias.ToUtf8() + ":";
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    if (const TournamentRecord* local = list.FindTournament(0)) {
        CScoreTable table;
        table.LoadScores(*local);
        for (int32_t i = 0; i < table.Count(); ++i)
            text += " " + table.GetScore(i)->playerName.ToUtf8() + "=" + std::to_string(table.GetScore(i)->score);
    }
    return text;
}

// What a game over and the options screen write next.
void WriteLikeTheGame()
{
    RegistryKey app;
    OpenAppKey(app);
    WriteDword(app, u"SOUND_VOLUME", 7);
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    if (const TournamentRecord* local = list.FindTournament(0)) {
        CScoreTable table;
        table.LoadScores(*local);
        table.InsertScore(std::make_unique<ScoreRecord>(ScoreRecord{5000, 0, CWString(u"New"), CWString(), CWString()}));
        table.SaveScores();
    }
}

void Exec(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The log of another store of ours, taken while that store was open, as a crash leaves it.
void PutForeignLog(const std::string& path)
{
    CTempDir other;
    SeedPlayer(other.File("registry.sqlite"), "Zed");
    std::filesystem::copy_file(other.File("registry.sqlite-wal"), path + "-wal");
    platform::CloseStore();
}

// The store, a few results later, killed: its file and log as they were at that moment.
void KillWithLog(const std::string& from, const std::string& to)
{
    OpenOrFail(from);
    RegistryKey app;
    OpenAppKey(app);
    ASSERT_TRUE(WriteString(app, u"USER_ALIAS", CWString(u"Bea")));
    std::filesystem::copy_file(from, to);
    std::filesystem::copy_file(from + "-wal", to + "-wal");
    platform::CloseStore();
}

// An old copy of the store beside the log of its newer self.
void PutStaleLog(const std::string& path)
{
    CTempDir later;
    std::filesystem::copy_file(path, later.File("registry.sqlite"));
    OpenOrFail(later.File("registry.sqlite"));
    RegistryKey app;
    OpenAppKey(app);
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(WriteDword(app, u"SOUND_VOLUME", i));
    platform::CloseStore();
    KillWithLog(later.File("registry.sqlite"), later.File("killed"));
    std::filesystem::copy_file(later.File("killed-wal"), path + "-wal");
}

// 16 random bytes in the cells of the index on key paths: the pages stay well formed, so only
// the full check notices that the index no longer matches its table.
void DamageIndexPage(const std::string& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema"
                           " WHERE name = 'sqlite_autoindex_registry_keys_1'", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const int64_t page = sqlite3_column_int64(stmt, 0), size = sqlite3_column_int64(stmt, 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    std::string bytes = ReadTextFile(path);
    std::mt19937 random(24);
    for (int i = 0; i < 16; ++i) bytes[static_cast<size_t>(page * size - 40 + i)] = static_cast<char>(random());
    WriteTextFile(path, bytes);

    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok") << "the damage is not subtle";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Runs `open` as a user who may not write the file, where the test runs as root (for whom a
// mode of 0444 changes nothing).
bool AsOtherUser(const std::string& dir, const std::function<void()>& open)
{
    if (geteuid() != 0) {
        open();
        return true;
    }
    chmod(dir.c_str(), 0777);  // a folder the player may write
    if (seteuid(kNobody) != 0) return false;
    open();
    return seteuid(0) == 0;
}

}  // namespace

TEST(StoreFault, BadStoresAreSaidAndLoseNothing)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> damage;
        const char* said;  // in the open's message, or else on stderr at the first write
        bool opens;        // the store opens, and its writes fail
        std::function<void(const std::string& path)> undo = nullptr;  // before the records are read back
        bool asOtherUser = false;  // the file is the player's only as someone else
    };
    const std::vector<Case> cases = {
        {"the -shm path a folder", [](const std::string& path) { std::filesystem::create_directory(path + "-shm"); },
         "it cannot be written (attempt to write a readonly database)", false,
         [](const std::string& path) { std::filesystem::remove(path + "-shm"); }},
        {"a trigger refusing inserts",
         [](const std::string& path) {
             Exec(path, "CREATE TRIGGER refuse BEFORE INSERT ON registry_values"
                        " BEGIN SELECT RAISE(ABORT, 'no more values'); END;");
         },
         "cannot save to the store %s (no more values); playing on with what is in memory", true},
        {"another store's write-ahead log", PutForeignLog, "a write-ahead log beside it belongs to another store",
         false, [](const std::string& path) { std::filesystem::remove(path + "-wal"); }},
        {"the log of a newer copy beside an old one", PutStaleLog,
         "a write-ahead log beside it is from another copy of it", false,
         [](const std::string& path) { std::filesystem::remove(path + "-wal"); }},
        {"a rollback journal beside it",
         [](const std::string& path) { WriteTextFile(path + "-journal", std::string(512, '\x5A')); },
         "a rollback journal beside it does not belong to it", false,
         [](const std::string& path) { std::filesystem::remove(path + "-journal"); }},
        {"a read-only file in a writable folder", [](const std::string& path) { chmod(path.c_str(), 0444); },
         "it cannot be written (the file is read-only)", false, nullptr, true},
        {"a 1-byte file", [](const std::string& path) { WriteTextFile(path, "S"); },
         "it is too short to be a store (1 bytes)", false},
        {"random bytes in an index page", DamageIndexPage, "its pages are damaged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        const std::string path = dir.File("registry.sqlite");
        SeedPlayer(path);
        const std::string records = PlayerRecords();
        platform::CloseStore();
        c.damage(path);
        const auto before = Snapshot(dir.Path());

        std::string message;
        bool opened = false;
        testing::internal::CaptureStderr();
        const auto open = [&] { opened = platform::OpenStore(path, message); };
        const bool ran = c.asOtherUser ? AsOtherUser(dir.Path(), open) : (open(), true);
        if (ran) {
            WriteLikeTheGame();
            WriteLikeTheGame();
        }
        platform::CloseStore();
        const std::string said = testing::internal::GetCapturedStderr();
        if (!ran) {
            GTEST_SKIP() << "cannot act as another user to make a file read-only for root";
        }

        EXPECT_EQ(opened, c.opens) << message;
        if (c.opens) {
            char line[512];
            std::snprintf(line, sizeof line, (std::string("quillo: ") + c.said + "\n").c_str(), path.c_str());
            EXPECT_EQ(said, line) << "one line, once";
        } else {
            const std::string head = "Cannot use the store " + path + ": " + c.said;
            const std::string tail = "; playing with default settings, the file is left as it is.";
            EXPECT_EQ(message.substr(0, head.size()), head);
            EXPECT_TRUE(message.size() > tail.size() && message.substr(message.size() - tail.size()) == tail) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos);
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(Snapshot(dir.Path()), before);

        if (c.undo) c.undo(path);
        // Nothing of the player's was in the short file, and the damaged one stays as it was.
        if (!c.undo && !c.opens && !c.asOtherUser) continue;
        chmod(path.c_str(), 0644);
        OpenOrFail(path);
        EXPECT_EQ(PlayerRecords(), records);
        platform::CloseStore();
    }
}

TEST(StoreFault, TheLogOfAKilledStoreIsReplayed)
{
    CTempDir dir;
    SeedPlayer(dir.File("registry.sqlite"));
    platform::CloseStore();
    KillWithLog(dir.File("registry.sqlite"), dir.File("killed.sqlite"));
    OpenOrFail(dir.File("killed.sqlite"));
    EXPECT_EQ(PlayerRecords().substr(0, 4), "Bea:");
    RegistryKey app;
    OpenAppKey(app);
    EXPECT_TRUE(WriteDword(app, u"SOUND_VOLUME", 3));
    platform::CloseStore();
    // Killed again after more writes: the log now follows a file that took the first one in.
    KillWithLog(dir.File("killed.sqlite"), dir.File("twice.sqlite"));
    OpenOrFail(dir.File("twice.sqlite"));
    uint32_t volume = 0;
    EXPECT_TRUE(ReadDword(app, u"SOUND_VOLUME", volume));
    EXPECT_EQ(volume, 3u);
    platform::CloseStore();
}
