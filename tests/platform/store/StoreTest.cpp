/*
 * Takes the process-wide store through opening, use and closing on real files in temporary
 * folders, and calls SQLite directly to prepare unusual databases and to query the open one. The
 * registry functions take no store argument: they act on whichever store OpenStore made current.
 * When OpenStore returns false there is still a current store, held in memory, so the tests go by
 * the return value, the message and the bytes on disk to tell which one they got.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/Store.h"
#include "support/SeedScores.h"
#include "support/TempStore.h"
#include "tournament/ScoreTable.h"

namespace {

// A folder gives a fixed marker, so comparing before and after also works for the case where the
// store's path is a folder.
std::string ReadBytes(const std::string& path)
{
    if (!std::filesystem::is_regular_file(path)) return "(not a file)";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names only, enough to notice a log or journal file left beside the store.
std::set<std::string> Listing(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

void MakeDatabase(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closing the last connection to a WAL database folds the log into the file and removes it, so
    // the WAL case also starts from a single file.
    sqlite3_close(db);
}

// Runs on the store's own connection and gives the first column of the first row, or an empty
// string when there is no row. The text is copied before the finalize, which frees SQLite's
// buffer.
std::string QueryText(const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(platform::CurrentStore()->Handle(), sql, -1, &stmt, nullptr);
    std::string result;
    if (sqlite3_step(stmt) == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return result;
}

// A store of ours with eight score records, its second page then overwritten in 24 bytes.
void MakeDamagedStore(const std::string& path)
{
    std::string message;
    ASSERT_TRUE(platform::OpenStore(path, message)) << message;
    std::vector<testsupport::SeedEntry> entries;
    for (uint32_t i = 0; i < 8; ++i) entries.push_back({100 * (i + 1), "Ann"});
    testsupport::SeedLocalScores("Ann", entries);
    // Closed first, so that the records are in the main file and not only in its log when the
    // bytes are read.
    platform::CloseStore();
    std::string bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 8192u);
    // Replaces 24 bytes with 24, from offset 4096 to 4119, so the length stays the same and only
    // the content gives the damage away.
    bytes.replace(4096, 24, 24, '\xA5');
    WriteBytes(path, bytes);
}

// Leaves SOUND at 1 in the current store; later checks look for that value to tell whether a
// reopened store kept it.
void ExpectWorkingStore()
{
    RegistryKey app;
    OpenAppKey(app);
    uint32_t out = 0;
    EXPECT_TRUE(WriteDword(app, u"SOUND", 1));
    EXPECT_TRUE(ReadDword(app, u"SOUND", out));
    EXPECT_EQ(out, 1u);
}

}  // namespace

TEST(Store, CreatesFileAndFoldersAndKeepsValues)
{
    testsupport::CTempDir dir;
    const std::string path = dir.File("a/b/registry.sqlite");
    // Starts non-empty to show that a successful open clears the message.
    std::string message = "stale";
    ASSERT_TRUE(platform::OpenStore(path, message));
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(QueryText("PRAGMA journal_mode"), "wal");
    RegistryKey app;
    OpenAppKey(app);
    ASSERT_TRUE(WriteString(app, u"USER_ALIAS", CWString(u"Ann")));
    platform::CloseStore();
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    ASSERT_TRUE(platform::OpenStore(path, message)) << message;
    CWString alias;
    EXPECT_TRUE(ReadString(app, u"USER_ALIAS", alias));
    EXPECT_EQ(std::u16string(alias.Text()), u"Ann");
    platform::CloseStore();
}

TEST(Store, PathsWithUnusualCharacters)
{
    testsupport::CTempDir dir;
    // Taken as a URI, this path would be cut at the ? or # and its %25 decoded to a plain %; the
    // last two bytes are one UTF-8 letter.
    const std::string path = dir.File("a b/50%25 ?x#y \xc3\xa9/registry.sqlite");
    std::string message;
    ASSERT_TRUE(platform::OpenStore(path, message)) << message;
    ExpectWorkingStore();
    platform::CloseStore();
    ASSERT_TRUE(platform::OpenStore(path, message)) << message;
    RegistryKey app;
    OpenAppKey(app);
    uint32_t out = 0;
    EXPECT_TRUE(ReadDword(app, u"SOUND", out));
    platform::CloseStore();
    // Two opens of the same wrongly converted name would agree with each other, so the file is
    // also looked for under the literal path.
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(Store, EmptyFileBecomesAStore)
{
    testsupport::CTempDir dir;
    const std::string path = dir.File("registry.sqlite");
    WriteBytes(path, "");
    std::string message;
    ASSERT_TRUE(platform::OpenStore(path, message)) << message;
    ExpectWorkingStore();
    platform::CloseStore();
    std::string again;
    // The second open shows that what the first one wrote into the empty file is recognised as a
    // store.
    EXPECT_TRUE(platform::OpenStore(path, again)) << again;
    platform::CloseStore();
}

TEST(Store, UnusableFileIsLeftAloneAndDefaultsRunInMemory)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"random bytes",
         [](const std::string& path) {
             // The fixed seed gives the same 8192 bytes on every run.
             std::mt19937 random(12345);
             std::string bytes(8192, '\0');
             for (char& b : bytes) b = static_cast<char>(random());
             WriteBytes(path, bytes);
         }},
        {"text file", [](const std::string& path) { WriteBytes(path, "SOUND=1\nMUSIC=0\n"); }},
        {"foreign schema",
         [](const std::string& path) {
             MakeDatabase(path, "CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('Ann');");
         }},
        {"foreign schema in WAL mode",
         [](const std::string& path) {
             MakeDatabase(path, "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);");
         }},
        {"foreign schema with our table names",
         [](const std::string& path) {
             // The table names match but no application_id is set, so names alone must not make a
             // file ours.
             MakeDatabase(path, "CREATE TABLE registry_keys (x); CREATE TABLE registry_values (y);");
         }},
        {"a newer version of ours",
         [](const std::string& path) {
             MakeDatabase(path, "PRAGMA application_id = 1366649196; PRAGMA user_version = 2;"
                                "CREATE TABLE registry_keys (x); CREATE TABLE registry_values (y);");
         }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a store of ours with a damaged page", MakeDamagedStore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::CTempDir dir;
        const std::string path = dir.File("registry.sqlite");
        c.make(path);
        // Taken after the case has made its file and before the open, so any later difference
        // comes from the store.
        const std::string before = ReadBytes(path);
        const std::set<std::string> listing = Listing(dir.Path());

        std::string message;
        EXPECT_FALSE(platform::OpenStore(path, message));
        EXPECT_FALSE(message.empty());
        // The message must fit on one line and name the file.
        EXPECT_EQ(message.find('\n'), std::string::npos);
        EXPECT_NE(message.find(path), std::string::npos) << message;
        ASSERT_NE(platform::CurrentStore(), nullptr);
        ExpectWorkingStore();
        platform::CloseStore();

        // ExpectWorkingStore has written SOUND by now; equal bytes and an equal listing show that
        // the write stayed in memory.
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(Listing(dir.Path()), listing);
    }
}

TEST(Store, FolderThatCannotBeMadeRunsInMemory)
{
    testsupport::CTempDir dir;
    // A regular file stands where the parent folder would have to be, so creating that folder
    // fails.
    WriteBytes(dir.File("plain"), "x");
    std::string message;
    EXPECT_FALSE(platform::OpenStore(dir.File("plain/registry.sqlite"), message));
    EXPECT_FALSE(message.empty());
    ExpectWorkingStore();
    platform::CloseStore();
    EXPECT_EQ(ReadBytes(dir.File("plain")), "x");
}

TEST(Store, MemoryStoreStartsEmptyEachTime)
{
    std::string message;
    EXPECT_FALSE(platform::OpenStore("", message));
    ExpectWorkingStore();
    // Opened again without a CloseStore between: the new store replaces the current one, and the
    // SOUND value written to the first is gone.
    EXPECT_FALSE(platform::OpenStore("", message));
    RegistryKey app;
    OpenAppKey(app);
    uint32_t out = 0;
    EXPECT_FALSE(ReadDword(app, u"SOUND", out));
    platform::CloseStore();
}

TEST(Store, AReadThatFailsDuringPlayStopsEveryWrite)
{
    testsupport::CTempDir dir;
    const std::string path = dir.File("registry.sqlite");
    std::string message;
    ASSERT_TRUE(platform::OpenStore(path, message)) << message;
    std::vector<testsupport::SeedEntry> entries;
    for (uint32_t i = 0; i < 8; ++i) entries.push_back({100 * (i + 1), "Ann"});
    const TournamentRecord local = testsupport::SeedLocalScores("Ann", entries);
    platform::CloseStore();

    // Damaged after the open has checked it, as a failing disk would.
    ASSERT_TRUE(platform::OpenStore(path, message)) << message;
    std::string bytes = ReadBytes(path);
    bytes.replace(4096, 24, 24, '\xA5');
    WriteBytes(path, bytes);

    CScoreTable table;
    // Loading the scores runs into the overwritten page, and that failed read is what marks the
    // store as faulted.
    table.LoadScores(local);
    EXPECT_TRUE(platform::CurrentStore()->Faulted());
    // What a game over does next: it must not replace the records it could not read.
    table.InsertScore(std::make_unique<ScoreRecord>(ScoreRecord{5, 0, CWString(u"Bob"), CWString(), CWString()}));
    table.SaveScores();
    RegistryKey app;
    OpenAppKey(app);
    // SOUND has nothing to do with the scores, yet its write is refused too: the fault holds for
    // the whole store, not just for the records that failed to load.
    EXPECT_FALSE(WriteDword(app, u"SOUND", 0));
    platform::CloseStore();
    // Compared after the close, since closing could still carry logged pages into the file. The
    // expected bytes are the damaged ones, which must stay exactly as they were.
    EXPECT_EQ(ReadBytes(path), bytes);
}
