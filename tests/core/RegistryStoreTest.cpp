/*
 * Exercises registry-style settings routines that keep their keys and values in a SQLite store.
 * Tests on the fixture run with a TempStore and an app key set by OpenAppKey; Sub builds paths
 * below that key, and Subkeys lists what a key holds. Values go in and out through the routines,
 * while ReadRaw fetches the stored row with plain SQL to pin the byte layout, and Exec plants a
 * trigger to force a failure. The later tests wrap the same calls in StoreTransaction scopes,
 * where one failed write undoes the whole scope. ReadRaw and Exec use platform::CurrentStore(), so
 * a store must be open before they run.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTransaction.h"
#include "support/TempStore.h"

namespace {

// The type stays -1 when no row matches. REG_SZ and REG_DWORD are positive, so a missing row fails
// the type check even where the expected data is empty.
struct RawValue {
    int64_t type = -1;
    std::vector<uint8_t> data;
};

// The value as the store file holds it, read past the routines.
RawValue ReadRaw(const std::string& path, const std::string& name)
{
    RawValue raw;
    sqlite3* db = platform::CurrentStore()->Handle();
    sqlite3_stmt* stmt = nullptr;
    // The query matches the path but not the root, so it expects the path to exist under one root.
    sqlite3_prepare_v2(db,
                       "SELECT v.type, v.data FROM registry_values v JOIN registry_keys k"
                       " ON v.key = k.id WHERE k.path = ?1 AND v.name = ?2",
                       -1, &stmt, nullptr);
    // SQLite numbers parameters from 1. A length of -1 reads up to the terminator, and
    // SQLITE_TRANSIENT makes SQLite take its own copy.
    sqlite3_bind_text(stmt, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        raw.type = sqlite3_column_int64(stmt, 0);
        // SQLite returns null for a zero-length blob. The byte count is then 0, so the range is
        // empty and data stays empty, as the u"" case expects. The bytes must be copied before the
        // finalize below, which ends the life of this pointer.
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 1));
        raw.data.assign(bytes, bytes + sqlite3_column_bytes(stmt, 1));
    }
    sqlite3_finalize(stmt);
    return raw;
}

// Returns void because ASSERT_EQ leaves the function with a bare return. A failure ends this
// helper and marks the test failed, but the calling test goes on.
void Exec(const char* sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(platform::CurrentStore()->Handle(), sql, nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
}

// Uses the number of names found so far as the next index, and stops at the first false. With
// three subkeys, indexes 0 to 2 succeed and 3 ends the loop. A missing key and a key without
// subkeys both give an empty list.
std::vector<std::u16string> Subkeys(const RegistryKey& key)
{
    std::vector<std::u16string> names;
    CWString name;
    while (EnumSubkey(key, static_cast<int>(names.size()), name)) names.emplace_back(name.Text());
    return names;
}

class RegistryStoreTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the store exists by the time the app key is
    // opened.
    RegistryStoreTest() { OpenAppKey(app); }
    // Joins app.path, a backslash and the relative path: K\A becomes Software\ke-vor\Quillo\K\A.
    // The root is not copied from app but left to the constructor's default.
    RegistryKey Sub(const char16_t* relative) const
    {
        return RegistryKey(CWString::Concat(CWString::Concat(app.path, CWString(u"\\")), CWString(relative)));
    }

    TempStore store;
    RegistryKey app;
};

}  // namespace

// String table and keys

TEST(StringTable, EntriesAndOverride)
{
    EXPECT_EQ(std::u16string(LoadString(301).Text()), u"Software\\ke-vor\\Quillo");
    EXPECT_GT(LoadString(302).Length(), 0);
    EXPECT_EQ(LoadString(303).Length(), 0);
    EXPECT_EQ(LoadString(0).Length(), 0);
    // The override outlasts the call that sets it, so the built text is kept here and put back at
    // the end for whatever loads 302 later.
    const CWString built = LoadString(302);
    SetStringOverride(302, CWString(u"127.0.0.1:8080"));
    EXPECT_EQ(std::u16string(LoadString(302).Text()), u"127.0.0.1:8080");
    SetStringOverride(302, built);
}

TEST(RegistryKeyTest, OpenAppKeyAndSetKey)
{
    RegistryKey key;
    // Starts from a different root, so the check after OpenAppKey proves that the root is set and
    // not merely left alone.
    SetKey(key, CWString(u"Other"), 0x80000002u);
    EXPECT_EQ(key.root, 0x80000002u);
    OpenAppKey(key);
    EXPECT_EQ(key.root, HKEY_CURRENT_USER);
    EXPECT_TRUE(CWString::Equals(key.path, u"Software\\ke-vor\\Quillo"));
    SetKey(key, CWString(u"Software\\x"));
    EXPECT_EQ(key.root, HKEY_CURRENT_USER);
    EXPECT_TRUE(CWString::Equals(key.path, u"Software\\x"));
}

// Values

TEST_F(RegistryStoreTest, MissingValueLeavesDefault)
{
    uint32_t number = 77;
    CWString text(u"default");
    EXPECT_FALSE(ReadDword(app, u"SOUND", number));
    EXPECT_FALSE(ReadString(app, u"USER_ALIAS", text));
    EXPECT_EQ(number, 77u);
    EXPECT_EQ(std::u16string(text.Text()), u"default");
}

TEST_F(RegistryStoreTest, DwordRoundTripAndDataForm)
{
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    };
    // The low byte is stored first: 0x01020304 is held as 4, 3, 2, 1. The last two cases have the
    // top bit set, which a signed conversion on the way could disturb.
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {1, {1, 0, 0, 0}},
        {0x01020304, {4, 3, 2, 1}},
        {0x80000000u, {0, 0, 0, 0x80}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteDword(app, u"N", c.value));
        uint32_t out = 0;
        EXPECT_TRUE(ReadDword(app, u"N", out));
        EXPECT_EQ(out, c.value);
        const RawValue raw = ReadRaw("Software\\ke-vor\\Quillo", "N");
        EXPECT_EQ(raw.type, REG_DWORD);
        EXPECT_EQ(raw.data, c.bytes);
    }
    // Covers reading into a signed variable: -5 is written as 0xFFFFFFFB and must come back as -5.
    int32_t signedOut = 0;
    ASSERT_TRUE(WriteDword(app, u"N", static_cast<uint32_t>(-5)));
    EXPECT_TRUE(ReadDword(app, u"N", signedOut));
    EXPECT_EQ(signedOut, -5);
}

TEST_F(RegistryStoreTest, StringRoundTripAndDataForm)
{
    struct Case {
        std::u16string text;
        std::vector<uint8_t> bytes;
    };
    // Text is stored as UTF-16 units, low byte first, without a terminator: "Ab" takes four bytes
    // and U+20AC is held as AC 20. U+1F600 becomes the pair D83D DE00, hence 3D D8 00 DE.
    const Case cases[] = {
        {u"", {}},
        {u"Ab", {0x41, 0, 0x62, 0}},
        {u"\u00e9\u20ac", {0xE9, 0, 0xAC, 0x20}},
        {u"\U0001F600", {0x3D, 0xD8, 0x00, 0xDE}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteString(app, u"S", CWString(c.text.c_str())));
        // A non-empty start value lets the empty case show that a successful read really replaces
        // the text.
        CWString out(u"unchanged");
        EXPECT_TRUE(ReadString(app, u"S", out));
        EXPECT_EQ(std::u16string(out.Text()), c.text);
        const RawValue raw = ReadRaw("Software\\ke-vor\\Quillo", "S");
        EXPECT_EQ(raw.type, REG_SZ);
        EXPECT_EQ(raw.data, c.bytes);
    }
}

TEST_F(RegistryStoreTest, StringReadsFailBeyondTheirBound)
{
    // Without an explicit bound a read accepts up to 1023 units. One more makes it fail and leave
    // the output alone; the text is not cut to fit.
    const std::u16string longest(1023, u'x');
    const std::u16string tooLong(1024, u'y');
    CWString out(u"default");
    ASSERT_TRUE(WriteString(app, u"Longest", CWString(longest.c_str())));
    ASSERT_TRUE(WriteString(app, u"TooLong", CWString(tooLong.c_str())));
    EXPECT_TRUE(ReadString(app, u"Longest", out));
    EXPECT_EQ(out.Length(), 1023);
    out.Assign(u"default");
    EXPECT_FALSE(ReadString(app, u"TooLong", out));
    EXPECT_EQ(std::u16string(out.Text()), u"default");

    ASSERT_TRUE(WriteString(app, u"Alias", CWString(u"abcdef")));
    struct Case {
        int maxChars;
        bool fits;
    };
    // The bound counts text units without a terminator, so the six units of "abcdef" fit in 6 but
    // not in 5.
    for (const Case c : {Case{6, true}, Case{7, true}, Case{5, false}, Case{0, false}}) {
        out.Assign(u"default");
        EXPECT_EQ(ReadString(app, u"Alias", out, c.maxChars), c.fits) << c.maxChars;
        EXPECT_EQ(std::u16string(out.Text()), c.fits ? u"abcdef" : u"default");
    }
    // A bound of 0 does not mean unlimited: it refused "abcdef" above, yet an empty text still
    // fits.
    ASSERT_TRUE(WriteString(app, u"Empty", CWString()));
    EXPECT_TRUE(ReadString(app, u"Empty", out, 0));
    EXPECT_EQ(out.Length(), 0);
}

TEST_F(RegistryStoreTest, DwordReadNeedsExactlyFourBytes)
{
    // At two bytes per unit these take 0, 2 and 6 bytes, so none has the four bytes a number
    // needs.
    const std::u16string texts[] = {u"", u"a", u"abc"};
    for (const std::u16string& text : texts) {
        ASSERT_TRUE(WriteString(app, u"V", CWString(text.c_str())));
        uint32_t out = 9;
        EXPECT_FALSE(ReadDword(app, u"V", out)) << text.size() << " units";
        EXPECT_EQ(out, 9u);
    }
}

TEST_F(RegistryStoreTest, OverwriteReplacesTypeAndData)
{
    // The second write reuses the name with another type. Replacing the data alone would leave the
    // row marked REG_DWORD, which the raw check at the end would catch.
    ASSERT_TRUE(WriteDword(app, u"V", 5));
    ASSERT_TRUE(WriteString(app, u"V", CWString(u"five")));
    CWString out;
    EXPECT_TRUE(ReadString(app, u"V", out));
    EXPECT_EQ(std::u16string(out.Text()), u"five");
    EXPECT_EQ(ReadRaw("Software\\ke-vor\\Quillo", "V").type, REG_SZ);
}

TEST_F(RegistryStoreTest, NamesAndPathsIgnoreAsciiCase)
{
    ASSERT_TRUE(WriteDword(app, u"Volume", 3));
    RegistryKey shouting(CWString(u"SOFTWARE\\KE-VOR\\quillo"));
    uint32_t out = 0;
    EXPECT_TRUE(ReadDword(shouting, u"VOLUME", out));
    EXPECT_EQ(out, 3u);
    // Writing under another spelling must update the existing value. A second row would leave the
    // old 3 to be read through the first spelling.
    ASSERT_TRUE(WriteDword(shouting, u"volume", 4));
    EXPECT_TRUE(ReadDword(app, u"Volume", out));
    EXPECT_EQ(out, 4u);
    // Letters beyond ASCII are compared exactly.
    ASSERT_TRUE(WriteDword(app, u"\u00c9", 1));
    EXPECT_FALSE(ReadDword(app, u"\u00e9", out));
    // A key keeps the spelling it was created with.
    RegistryKey software(CWString(u"software"));
    EXPECT_EQ(Subkeys(software), (std::vector<std::u16string>{u"ke-vor"}));
}

TEST_F(RegistryStoreTest, RootsAreSeparate)
{
    ASSERT_TRUE(WriteDword(app, u"V", 1));
    RegistryKey other(app.path, 0x80000002u);
    uint32_t out = 0;
    EXPECT_FALSE(ReadDword(other, u"V", out));
}

TEST_F(RegistryStoreTest, MalformedPathsNameNoKey)
{
    // Each of these has an empty part: the whole path, the start, the end or the middle.
    for (const char16_t* path : {u"", u"\\Software", u"Software\\", u"Software\\\\x"}) {
        RegistryKey key{CWString(path)};
        uint32_t out = 0;
        CWString name;
        EXPECT_FALSE(WriteDword(key, u"V", 1)) << CWString(path).ToUtf8();
        EXPECT_FALSE(ReadDword(key, u"V", out));
        EXPECT_FALSE(EnumSubkey(key, 0, name));
        EXPECT_FALSE(DeleteKeyTree(key));
    }
    // Had the write skipped the empty part of the last path instead of rejecting it, a subkey x
    // would now exist here.
    EXPECT_TRUE(Subkeys(RegistryKey(CWString(u"Software"))).empty());
}

TEST(RegistryStoreNoStore, RoutinesAnswerFalse)
{
    // This is a plain TEST, so no TempStore is set up for it, and closing the current store makes
    // sure that none is open.
    platform::CloseStore();
    RegistryKey app;
    OpenAppKey(app);
    uint32_t number = 1;
    CWString text(u"x");
    EXPECT_FALSE(WriteDword(app, u"V", 2));
    EXPECT_FALSE(ReadDword(app, u"V", number));
    EXPECT_FALSE(WriteString(app, u"V", CWString(u"y")));
    EXPECT_FALSE(ReadString(app, u"V", text));
    EXPECT_FALSE(EnumSubkey(app, 0, text));
    EXPECT_FALSE(DeleteKeyTree(app));
    // A scope may be built without a store. It is then inactive, and Commit reports false.
    platform::StoreTransaction scope;
    EXPECT_FALSE(scope.Active());
    EXPECT_FALSE(scope.Commit());
    EXPECT_EQ(number, 1u);
}

// Keys

TEST_F(RegistryStoreTest, WriteCreatesKeyAndParents)
{
    // One write has to make Tournaments, T7 and S1 as well as the keys above them. The checks
    // below go level by level, since enumeration lists direct children and not deeper ones.
    ASSERT_TRUE(WriteDword(Sub(u"Tournaments\\T7\\S1"), u"SCORE", 120));
    EXPECT_EQ(Subkeys(app), (std::vector<std::u16string>{u"Tournaments"}));
    EXPECT_EQ(Subkeys(Sub(u"Tournaments")), (std::vector<std::u16string>{u"T7"}));
    EXPECT_EQ(Subkeys(Sub(u"Tournaments\\T7")), (std::vector<std::u16string>{u"S1"}));
    EXPECT_TRUE(Subkeys(RegistryKey(CWString(u"Software"))) == (std::vector<std::u16string>{u"ke-vor"}));
}

TEST_F(RegistryStoreTest, ReadsNeverCreateKeys)
{
    const RegistryKey missing = Sub(u"Tournaments\\T1");
    uint32_t number = 0;
    CWString text;
    EXPECT_FALSE(ReadDword(missing, u"V", number));
    EXPECT_FALSE(ReadString(missing, u"V", text));
    EXPECT_FALSE(ReadString(missing, u"V", text, 10));
    EXPECT_FALSE(EnumSubkey(missing, 0, text));
    EXPECT_FALSE(DeleteKeyTree(missing));
    // Shows that neither OpenAppKey in the fixture nor the failed calls above left a key behind.
    EXPECT_FALSE(EnumSubkey(RegistryKey(CWString(u"Software")), 0, text));
}

TEST_F(RegistryStoreTest, SubkeysEnumerateInCreationOrder)
{
    for (const char16_t* name : {u"b", u"a", u"c"}) ASSERT_TRUE(WriteDword(Sub(name), u"V", 1));
    // Writing to an existing key again does not move it.
    ASSERT_TRUE(WriteDword(Sub(u"b"), u"W", 2));
    EXPECT_EQ(Subkeys(app), (std::vector<std::u16string>{u"b", u"a", u"c"}));

    CWString out(u"unchanged");
    // Three subkeys make 0 to 2 the valid indexes. The index just past the end and a negative one
    // both fail and leave the output untouched.
    EXPECT_FALSE(EnumSubkey(app, 3, out));
    EXPECT_FALSE(EnumSubkey(app, -1, out));
    EXPECT_EQ(std::u16string(out.Text()), u"unchanged");
    EXPECT_FALSE(EnumSubkey(Sub(u"a"), 0, out));  // a key without subkeys

    // Deleting a closes the gap, so c moves from index 2 to 1, and the new a goes to the end. An
    // index kept across a deletion may therefore name a different key.
    ASSERT_TRUE(DeleteKeyTree(Sub(u"a")));
    ASSERT_TRUE(WriteDword(Sub(u"a"), u"V", 1));
    EXPECT_EQ(Subkeys(app), (std::vector<std::u16string>{u"b", u"c", u"a"}));
}

TEST_F(RegistryStoreTest, DeleteKeyTreeRemovesEverythingBelow)
{
    ASSERT_TRUE(WriteDword(Sub(u"Tournaments\\T1\\S1"), u"SCORE", 1));
    ASSERT_TRUE(WriteDword(Sub(u"Tournaments\\T1\\S2"), u"SCORE", 2));
    ASSERT_TRUE(WriteString(Sub(u"Tournaments\\T1"), u"NAME", CWString(u"Spring")));
    // T2 has a subkey with the same name as one under T1, so a deletion that matched on the last
    // name alone would be noticed.
    ASSERT_TRUE(WriteDword(Sub(u"Tournaments\\T2\\S1"), u"SCORE", 3));
    EXPECT_TRUE(DeleteKeyTree(Sub(u"Tournaments\\T1")));
    EXPECT_EQ(Subkeys(Sub(u"Tournaments")), (std::vector<std::u16string>{u"T2"}));
    uint32_t score = 0;
    EXPECT_TRUE(ReadDword(Sub(u"Tournaments\\T2\\S1"), u"SCORE", score));
    EXPECT_EQ(score, 3u);

    // Values went with their keys: a key made again under the same name starts empty.
    ASSERT_TRUE(WriteDword(Sub(u"Tournaments\\T1"), u"OTHER", 1));
    CWString name;
    EXPECT_FALSE(ReadString(Sub(u"Tournaments\\T1"), u"NAME", name));
    EXPECT_FALSE(ReadDword(Sub(u"Tournaments\\T1\\S1"), u"SCORE", score));
    EXPECT_TRUE(Subkeys(Sub(u"Tournaments\\T1")).empty());
    // False here means there was nothing to delete.
    EXPECT_FALSE(DeleteKeyTree(Sub(u"Tournaments\\T9")));
}

TEST_F(RegistryStoreTest, DeleteKeyTreeEndsWhenASubkeyCannotBeDeleted)
{
    // Locked is created between A and C, so a deletion walking the siblings in either direction
    // meets one it can delete before it fails.
    ASSERT_TRUE(WriteDword(Sub(u"K\\A"), u"V", 1));
    ASSERT_TRUE(WriteDword(Sub(u"K\\Locked\\Inner"), u"V", 2));
    ASSERT_TRUE(WriteDword(Sub(u"K\\C"), u"V", 3));
    // A TEMP trigger belongs to this connection and is not written to the store file. RAISE(ABORT)
    // makes the delete statement fail when it reaches the row named Locked.
    Exec("CREATE TEMP TRIGGER keep_locked BEFORE DELETE ON main.registry_keys"
         " WHEN old.name = 'Locked' BEGIN SELECT RAISE(ABORT, 'locked'); END");

    EXPECT_FALSE(DeleteKeyTree(Sub(u"K")));
    // All or nothing: what was deleted before the failure is back.
    EXPECT_EQ(Subkeys(Sub(u"K")), (std::vector<std::u16string>{u"A", u"Locked", u"C"}));
    // The trigger does not protect Inner, so this would reveal a child that was deleted before its
    // parent and not brought back.
    EXPECT_EQ(Subkeys(Sub(u"K\\Locked")), (std::vector<std::u16string>{u"Inner"}));

    // Inside a caller's record the failure spoils the whole record.
    {
        platform::StoreTransaction record;
        EXPECT_TRUE(WriteDword(Sub(u"K"), u"MARK", 1));
        // The write of MARK succeeded, but this failure reaches the enclosing scope: Commit
        // returns false and MARK is gone afterwards.
        EXPECT_FALSE(DeleteKeyTree(Sub(u"K\\Locked")));
        EXPECT_FALSE(record.Commit());
    }
    uint32_t mark = 0;
    EXPECT_FALSE(ReadDword(Sub(u"K"), u"MARK", mark));

    // With the trigger gone the same deletion succeeds, which ties the earlier failure to the
    // trigger.
    Exec("DROP TRIGGER temp.keep_locked");
    EXPECT_TRUE(DeleteKeyTree(Sub(u"K")));
    EXPECT_TRUE(Subkeys(app).empty());
}

TEST_F(RegistryStoreTest, SubkeyNamesBeyondTheBufferFail)
{
    // Names of 511 and 512 units can both be written; the limit applies when they are enumerated.
    // A loop that stops at the first false, as Subkeys does, ends at an overlong name.
    const std::u16string longest(511, u'n');
    const std::u16string tooLong(512, u'm');
    ASSERT_TRUE(WriteDword(Sub(longest.c_str()), u"V", 1));
    ASSERT_TRUE(WriteDword(Sub(tooLong.c_str()), u"V", 1));
    CWString out(u"unchanged");
    EXPECT_TRUE(EnumSubkey(app, 0, out));
    EXPECT_EQ(out.Length(), 511);
    out.Assign(u"unchanged");
    EXPECT_FALSE(EnumSubkey(app, 1, out));
    EXPECT_EQ(std::u16string(out.Text()), u"unchanged");
}

// Transactions

TEST_F(RegistryStoreTest, TransactionScope)
{
    const RegistryKey record = Sub(u"Record");
    uint32_t out = 0;
    {
        platform::StoreTransaction scope;
        ASSERT_TRUE(scope.Active());
        ASSERT_TRUE(WriteDword(record, u"A", 1));
        ASSERT_TRUE(WriteDword(record, u"B", 2));
    }  // never committed
    EXPECT_FALSE(ReadDword(record, u"A", out));
    // The rollback takes back the key that the writes created, not just its values.
    EXPECT_TRUE(Subkeys(app).empty());
    {
        platform::StoreTransaction scope;
        ASSERT_TRUE(WriteDword(record, u"A", 1));
        ASSERT_TRUE(WriteDword(record, u"B", 2));
        // Readable inside the scope before commit.
        EXPECT_TRUE(ReadDword(record, u"B", out));
        EXPECT_TRUE(scope.Commit());
        // A commit ends the scope at once, before its destructor runs, so a second Commit has
        // nothing to do and returns false.
        EXPECT_FALSE(scope.Active());
        EXPECT_FALSE(scope.Commit());
    }
    EXPECT_TRUE(ReadDword(record, u"A", out));
    EXPECT_EQ(out, 1u);
}

TEST_F(RegistryStoreTest, NestedScopesJoinTheOuterOne)
{
    const RegistryKey record = Sub(u"Record");
    uint32_t out = 0;
    {
        platform::StoreTransaction outer;
        {
            platform::StoreTransaction inner;
            ASSERT_TRUE(WriteDword(record, u"A", 1));
            // The inner Commit succeeds but makes nothing permanent. The outer scope ends without
            // a commit, so A is rolled back.
            EXPECT_TRUE(inner.Commit());
        }
    }  // the outer scope decides
    EXPECT_FALSE(ReadDword(record, u"A", out));
    {
        platform::StoreTransaction outer;
        ASSERT_TRUE(WriteDword(record, u"A", 1));
        {
            platform::StoreTransaction inner;
            ASSERT_TRUE(WriteDword(record, u"B", 2));
        }  // abandoned: dooms the record
        // Once an inner scope was abandoned, further writes are refused while the outer scope is
        // still open, and its Commit fails too.
        EXPECT_FALSE(WriteDword(record, u"C", 3));
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_FALSE(ReadDword(record, u"A", out));
    EXPECT_TRUE(Subkeys(app).empty());
    // The next transaction starts clean.
    ASSERT_TRUE(WriteDword(record, u"A", 5));
    EXPECT_TRUE(ReadDword(record, u"A", out));
    EXPECT_EQ(out, 5u);
}

TEST_F(RegistryStoreTest, FailedWriteInsideARecordSpoilsIt)
{
    const RegistryKey record = Sub(u"Record");
    {
        platform::StoreTransaction scope;
        ASSERT_TRUE(WriteDword(record, u"A", 1));
        // The doubled backslash makes this write fail. The scope remembers it, so Commit refuses
        // even though A was written without error.
        EXPECT_FALSE(WriteDword(RegistryKey(CWString(u"bad\\\\path")), u"B", 2));
        EXPECT_FALSE(scope.Commit());
    }
    uint32_t out = 0;
    EXPECT_FALSE(ReadDword(record, u"A", out));
    // A read that finds nothing is no failure of the record.
    {
        platform::StoreTransaction scope;
        ASSERT_TRUE(WriteDword(record, u"A", 1));
        EXPECT_FALSE(ReadDword(record, u"Missing", out));
        // Deleting a missing key returns false as well, but it does not count as a failed write,
        // so the commit below still succeeds.
        EXPECT_FALSE(DeleteKeyTree(Sub(u"Missing")));
        EXPECT_TRUE(scope.Commit());
    }
    EXPECT_TRUE(ReadDword(record, u"A", out));
}

TEST_F(RegistryStoreTest, ScopeThatCannotBeginMakesWritesFail)
{
    // Another connection holds the write lock, and we do not wait for it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store.StorePath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock straight away, without having to write. With the
    // timeout of 0 set below, the scope's own begin fails at once.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(platform::CurrentStore()->Handle(), 0);
    const RegistryKey record = Sub(u"Record");
    {
        platform::StoreTransaction scope;
        EXPECT_FALSE(scope.Active());
        EXPECT_FALSE(WriteDword(record, u"A", 1));
        // The lock is free from here on, but the scope that failed to begin is still alive and
        // keeps refusing writes. Otherwise B would be stored without the A that belongs with it.
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        EXPECT_FALSE(WriteDword(record, u"B", 2));  // not on its own either
        EXPECT_FALSE(scope.Commit());
    }
    sqlite3_close(other);
    uint32_t out = 0;
    EXPECT_FALSE(ReadDword(record, u"B", out));
    // The scope has been destroyed, so a write on its own works again.
    EXPECT_TRUE(WriteDword(record, u"B", 2));
    EXPECT_TRUE(ReadDword(record, u"B", out));
}
