// Passwords, the cache of verified logins and the throttle of failed ones.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>

#include "auth/Authenticator.h"
#include "auth/LoginCache.h"
#include "auth/LoginThrottle.h"
#include "auth/PasswordHash.h"
#include "server/support/EngineFixture.h"

using namespace servertest;

namespace {

class AuthTest : public testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test of this fixture hashes without a
    // successful Init.
    void SetUp() override { ASSERT_TRUE(CPasswordHash::Init()); }
};

TEST_F(AuthTest, HashIsArgon2idSaltedAndNeverThePassword)
{
    std::string a = CPasswordHash::Hash("correct horse");
    std::string b = CPasswordHash::Hash("correct horse");
    EXPECT_TRUE(a.starts_with("$argon2id$")) << a;
    EXPECT_EQ(a.find("correct horse"), std::string::npos);
    EXPECT_NE(a, b);  // its own salt each time
    // The salt travels inside the hash string, so Verify needs nothing but that string and the
    // password. The password is compared exactly, trailing space included, and a string that is no
    // hash gives false instead of an error.
    EXPECT_TRUE(CPasswordHash::Verify(a, "correct horse"));
    EXPECT_TRUE(CPasswordHash::Verify(b, "correct horse"));
    EXPECT_FALSE(CPasswordHash::Verify(a, "correct horse "));
    EXPECT_FALSE(CPasswordHash::Verify(a, ""));
    EXPECT_FALSE(CPasswordHash::Verify("not a hash", "correct horse"));
}

TEST_F(AuthTest, CacheVouchesForTheSamePasswordRenewedByUseWithinItsMaximumAge)
{
    CLoginCache cache;
    UserRow alice;
    alice.id = 7;
    alice.name = "alice";
    alice.alias = "Alice";
    cache.Remember("alice", "secret", alice, 1000);
    using Hit = CLoginCache::Hit;
    UserRow got;
    EXPECT_EQ(cache.Check("alice", "secret", 1000, got), Hit::Fresh);
    EXPECT_EQ(got.id, 7);
    EXPECT_EQ(got.alias, "Alice");
    EXPECT_EQ(cache.Check("alice", "Secret", 1000, got), Hit::None);
    EXPECT_EQ(cache.Check("bob", "secret", 1000, got), Hit::None);

    // Used every minute it stays, but never past its maximum age; its row is read again
    // once it is a second old.
    int64_t t = 1060;
    // Each step comes 60 s after the last refresh, so the row is Stale although the password still
    // matches; Refresh supplies a newly read row and the same second then gives Fresh. The locked
    // flag flips on the way (1300 is still unlocked, 1360 is locked) to show that the hit carries
    // the refreshed row and not the remembered one.
    for (; t < 1000 + CLoginCache::kMaxAgeSeconds; t += 60) {
        EXPECT_EQ(cache.Check("alice", "secret", t, got), Hit::Stale) << t;
        alice.locked = t > 1300;
        EXPECT_TRUE(cache.Refresh("alice", alice, t));
        EXPECT_EQ(cache.Check("alice", "secret", t, got), Hit::Fresh) << t;
        EXPECT_EQ(got.locked, t > 1300);
    }
    // The entry was used less than two steps ago, so only the age limit, counted from Remember,
    // can end it, and it does so at exactly that second.
    EXPECT_EQ(cache.Check("alice", "secret", 1000 + CLoginCache::kMaxAgeSeconds, got), Hit::None);

    // A new password hash in the row drops the entry.
    cache.Remember("dave", "pw", alice, 2000);
    UserRow changed = alice;
    changed.passHash = "$other";
    // Refresh reports false and removes the entry, so a password changed in the database stops the
    // old one from being accepted out of the cache.
    EXPECT_FALSE(cache.Refresh("dave", changed, 2001));
    EXPECT_EQ(cache.Check("dave", "pw", 2001, got), Hit::None);

    // Unused, it goes within its jittered lifetime.
    cache.Remember("bob", "pw", alice, 5000);
    // The jitter keeps a lifetime between 4/5 and 6/5 of kLifetimeSeconds. If that were 100, an
    // unused entry would still be there after 79 s and be gone after 120 s.
    EXPECT_EQ(cache.Check("bob", "pw", 5000 + CLoginCache::kLifetimeSeconds * 6 / 5, got), Hit::None);
    cache.Remember("carol", "pw", alice, 5000);
    EXPECT_NE(cache.Check("carol", "pw", 5000 + CLoginCache::kLifetimeSeconds * 4 / 5 - 1, got), Hit::None);
    cache.Forget("carol");
    // This time is earlier than the successful check above, so expiry cannot explain the miss;
    // only Forget can.
    EXPECT_EQ(cache.Check("carol", "pw", 5001, got), Hit::None);
}

TEST_F(AuthTest, UsersVerifiedTogetherDoNotAllExpireTogether)
{
    CLoginCache cache;
    // All entries start at 0 and are looked up at the middle of the jitter range, where an even
    // spread leaves about 100 of 200. The bounds of 20 and 180 are wide so that chance does not
    // fail the test, yet a common expiry, giving 0 or 200, does.
    for (int i = 0; i < 200; ++i) cache.Remember("u" + std::to_string(i), "pw", UserRow{}, 0);
    int alive = 0;
    UserRow got;
    for (int i = 0; i < 200; ++i)
        alive += cache.Check("u" + std::to_string(i), "pw", CLoginCache::kLifetimeSeconds, got) != CLoginCache::Hit::None;
    EXPECT_GT(alive, 20);
    EXPECT_LT(alive, 180);
}

// The throttle's policy, on its own clock (milliseconds).
constexpr int64_t kT = 10'000'000;

// Reports failures straight to Ended, without Admit, so no slots are taken beforehand. All fall at
// the same instant kT, so none is forgotten in between.
void FailMany(CLoginThrottle& t, const std::string& name, const std::string& address, int times)
{
    for (int i = 0; i < times; ++i) t.Ended(name, address, true, kT);
}

TEST_F(AuthTest, AGuessedNameIsSlowedOnlyAtTheGuessersAddress)
{
    CLoginThrottle t;
    FailMany(t, "alice", "127.0.0.2", 1000);
    struct Case {
        const char* name;
        const char* address;
        bool admitted;
        int64_t atMs;
    } cases[] = {
        {"alice", "127.0.0.3", true, kT},  // the owner, elsewhere: at once
        {"bob", "127.0.0.2", true, kT},    // another name from the guesser's address
        {"alice", "127.0.0.2", true, kT},  // the guesser: one check per 30 s from now on
        {"alice", "127.0.0.2", true, kT + CLoginThrottle::kMaxNameIntervalMs},
        {"alice", "127.0.0.2", true, kT + 2 * CLoginThrottle::kMaxNameIntervalMs},
        {"alice", "127.0.0.2", false, 0},  // a minute ahead already: busy, not wrong
        {"alice", "127.0.0.3", true, kT},
    };
    // The order of the cases matters: every admission takes a slot and pushes the next one for
    // that name and address back by an interval. The guesser gets kT, then one and two intervals
    // later, and is then refused. The last case shows that this refusal does not touch the owner's
    // address.
    for (const Case& c : cases) {
        CLoginThrottle::Admission a = t.Admit(c.name, c.address, kT);
        EXPECT_EQ(a.admitted, c.admitted) << c.name << "@" << c.address;
        if (c.admitted) {
            EXPECT_EQ(a.checkAtMs, c.atMs) << c.name << "@" << c.address;
        }
    }
}

TEST_F(AuthTest, PlayersSharingAnAttackersAddressAreNotHeld)
{
    CLoginThrottle t;
    FailMany(t, "alice", "127.0.0.4", 1000);
    // Now the address itself has a long record of failures, spread over many names, so the two
    // players below meet a slowed address and not merely a slowed name.
    for (int i = 0; i < 50; ++i) FailMany(t, "guess" + std::to_string(i), "127.0.0.4", 3);
    for (const char* player : {"bob", "carol"}) {
        CLoginThrottle::Admission a = t.Admit(player, "127.0.0.4", kT);
        EXPECT_TRUE(a.admitted) << player;
        EXPECT_EQ(a.checkAtMs, kT) << player;
        t.Ended(player, "127.0.0.4", false, kT);
    }
    // A name tried from there before waits for the address's slots, never longer than a minute.
    CLoginThrottle::Admission again = t.Admit("guess1", "127.0.0.4", kT);
    EXPECT_TRUE(again.admitted);
    CLoginThrottle::Admission next = t.Admit("guess2", "127.0.0.4", kT);
    EXPECT_EQ(next.checkAtMs, again.checkAtMs + CLoginThrottle::kMaxAddressIntervalMs);
}

TEST_F(AuthTest, ParallelGuessesAreSpreadLikeSequentialOnes)
{
    // Nothing calls Ended here, so the throttle has to count checks that are still pending. If it
    // counted only finished failures, all 1000 would be admitted at kT.
    CLoginThrottle t;
    int admitted = 0;
    int64_t last = 0;
    for (int i = 0; i < 1000; ++i) {
        CLoginThrottle::Admission a = t.Admit("alice", "127.0.0.9", kT);  // none has ended yet
        if (!a.admitted) continue;
        ++admitted;
        EXPECT_GE(a.checkAtMs, last);
        last = a.checkAtMs;
    }
    EXPECT_GE(admitted, CLoginThrottle::kFreePerNameAddress);
    EXPECT_LE(admitted, CLoginThrottle::kFreePerNameAddress + 8);
    EXPECT_LE(last - kT, CLoginThrottle::kMaxWaitMs);
}

TEST_F(AuthTest, ASuccessWashesNoGuessesAwayAndQuietTimeDoes)
{
    CLoginThrottle t;
    // One failure per name keeps the names themselves almost clean, so the delay seen below comes
    // from the address.
    for (int i = 0; i < 30; ++i) t.Ended("n" + std::to_string(i), "127.0.0.5", true, kT);
    t.Ended("mine", "127.0.0.5", false, kT);  // the guesser logs in to an account of his own
    CLoginThrottle::Admission first = t.Admit("n0", "127.0.0.5", kT);
    CLoginThrottle::Admission second = t.Admit("n1", "127.0.0.5", kT);
    EXPECT_EQ(first.checkAtMs, kT);
    EXPECT_EQ(second.checkAtMs, kT + CLoginThrottle::kMaxAddressIntervalMs);
    t.Ended("n0", "127.0.0.5", false, kT);
    t.Ended("n1", "127.0.0.5", false, kT);
    const int64_t later = kT + CLoginThrottle::kForgetMs + 10'000;
    // Two admissions are needed: the first is immediate even at a slowed address, as n0 was above.
    // Only the second, n3, shows that the address's interval is gone.
    EXPECT_EQ(t.Admit("n2", "127.0.0.5", later).checkAtMs, later);
    EXPECT_EQ(t.Admit("n3", "127.0.0.5", later).checkAtMs, later);
}

class LoginTest : public CEngineFixture {
protected:
    // Returns a copy, so the row outlives the read transaction. The tests pass its address to
    // Verify and keep it alive until the checks have ended.
    UserRow Find(const std::string& name)
    {
        UserRow row;
        auto txn = Db().Begin(CDatabase::Mode::Read);
        EXPECT_TRUE(txn && txn->FindUser(name, row) == DbStatus::Ok);
        return row;
    }
};

// Outcomes of many asynchronous checks, counted as they end.
struct Tally {
    // Guards outcomes and ended, which the callbacks change from the authenticator's threads.
    std::mutex mutex;
    std::condition_variable changed;
    std::map<LoginOutcome, int> outcomes;
    int ended = 0;

    // The callback holds a plain pointer to this Tally, so the Tally must outlive every check.
    // That is why the tests declare it before the CAuthenticator, which is then destroyed first.
    CAuthenticator::Done Counter()
    {
        return [this](LoginOutcome o, const UserRow&) {
            std::lock_guard lock(mutex);
            ++outcomes[o];
            ++ended;
            changed.notify_all();
        };
    }
    int Of(LoginOutcome o)
    {
        // The lock is needed for more than reading: operator[] inserts a 0 for an outcome not seen
        // yet.
        std::lock_guard lock(mutex);
        return outcomes[o];
    }
};

// One check, waited for; the outcome and how long it took.
std::pair<LoginOutcome, std::chrono::milliseconds> CheckNow(CAuthenticator& auth, const UserRow* user,
                                                            const std::string& name, const std::string& password,
                                                            const std::string& address)
{
    std::promise<LoginOutcome> done;
    auto start = std::chrono::steady_clock::now();
    auth.Verify(user, name, password, address, 1000, [&done](LoginOutcome o, const UserRow&) { done.set_value(o); });
    // The callback refers to the local promise, so this wait must finish before the function
    // returns. It also makes the measured time include any delay or queueing ahead of the hash.
    LoginOutcome o = done.get_future().get();
    return {o, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)};
}

TEST_P(LoginTest, AThousandGuessesElsewhereDoNotHoldTheOwnersRightPassword)
{
    AddUser("alice", "secret", "Alice");
    UserRow alice = Find("alice");
    Tally attacker;
    {
        CAuthenticator auth;
        for (int i = 0; i < 1000; ++i)
            auth.Verify(&alice, "alice", "guess" + std::to_string(i), "127.0.0.2", 1000, attacker.Counter());
        auto [outcome, took] = CheckNow(auth, &alice, "alice", "secret", "127.0.0.3");
        EXPECT_EQ(outcome, LoginOutcome::Ok);
        // A few hashes at most (one per thread of the guesser's, then hers): generous for
        // sanitizer builds, far below what a thousand queued checks would take.
        EXPECT_LT(took, std::chrono::seconds(5));
        UserRow cached;
        // Uses the same second, 1000, that CheckNow passes to Verify, so the row just remembered
        // is still Fresh.
        EXPECT_EQ(auth.Cached("alice", "secret", 1000, cached), CLoginCache::Hit::Fresh);
        EXPECT_EQ(cached.alias, "Alice");
    }  // stopping ends every check still delayed
    // Every Verify must end in exactly one callback, whether its check was hashed, refused or cut
    // short by the destructor. The count is final only because auth is gone by now.
    EXPECT_EQ(attacker.ended, 1000);
    EXPECT_EQ(attacker.Of(LoginOutcome::Ok), 0);
    EXPECT_LE(attacker.Of(LoginOutcome::Failed), CLoginThrottle::kFreePerNameAddress + 8);  // few were hashed
}

TEST_P(LoginTest, PlayersBehindTheAttackersAddressLogIn)
{
    AddUser("alice", "secret", "Alice");
    AddUser("bob", "bobpw", "Bob");
    AddUser("carol", "carolpw", "Carol");
    UserRow alice = Find("alice"), bob = Find("bob"), carol = Find("carol");
    Tally attacker;
    CAuthenticator auth;
    // Half the guesses go to a real user and half to seven unknown names, about 43 each, so the
    // address fails both on one name and across several.
    for (int i = 0; i < 300; ++i) {
        auth.Verify(&alice, "alice", "guess" + std::to_string(i), "127.0.0.4", 1000, attacker.Counter());
        auth.Verify(nullptr, "nobody" + std::to_string(i % 7), "guess", "127.0.0.4", 1000, attacker.Counter());
    }
    EXPECT_EQ(CheckNow(auth, &bob, "bob", "bobpw", "127.0.0.4").first, LoginOutcome::Ok);
    EXPECT_EQ(CheckNow(auth, &carol, "carol", "carolpw", "127.0.0.4").first, LoginOutcome::Ok);
    // Carol's right password was accepted a moment ago, yet a wrong one still has to fail. It must
    // also be answered as Failed and not turned away, because she has no earlier failures from
    // this address.
    EXPECT_EQ(CheckNow(auth, &carol, "carol", "wrong", "127.0.0.4").first, LoginOutcome::Failed);
    EXPECT_EQ(attacker.Of(LoginOutcome::Ok), 0);
}

TEST_P(LoginTest, LockedAndUnknownUsersAnswerAfterTheSameWork)
{
    AddUser("locked", "secret", "Locky", true);
    UserRow locked = Find("locked");
    CAuthenticator auth;
    // Locked is told only to someone who gives the right password. A wrong one gets the same
    // Failed as an unknown name, so the answer does not reveal that the account exists or is
    // locked.
    EXPECT_EQ(CheckNow(auth, &locked, "locked", "secret", "10.0.0.1").first, LoginOutcome::Locked);
    EXPECT_EQ(CheckNow(auth, &locked, "locked", "wrong", "10.0.0.1").first, LoginOutcome::Failed);
    EXPECT_EQ(CheckNow(auth, nullptr, "nobody", "secret", "10.0.0.1").first, LoginOutcome::Failed);
    UserRow cached;
    EXPECT_EQ(auth.Cached("nobody", "secret", 1000, cached), CLoginCache::Hit::None);
    // A locked user is cached like any other, so whoever takes a hit from the cache must look at
    // the row's locked flag.
    ASSERT_EQ(auth.Cached("locked", "secret", 1000, cached), CLoginCache::Hit::Fresh);
    EXPECT_TRUE(cached.locked);  // the cache keeps the lock with the row
}

TEST_P(LoginTest, ThePasswordIsNowhereInTheDatabase)
{
    if (GetParam() != Engine::Sqlite) GTEST_SKIP() << "the file is SQLite's";
    const std::string password = "Tr0ub4dor&3-unique-marker";
    AddUser("alice", password, "Alice");
    db_.reset();  // everything written to the file
    // Seven characters of URL prefix are cut off to leave the file path. Binary mode keeps the
    // bytes as they are on disk.
    std::ifstream in(Url().substr(7), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // SQLite's write-ahead log can hold pages not yet copied into the main file, so it is searched
    // too. It is normally removed on a clean close; then wal stays empty and the search finds
    // nothing.
    std::string wal;
    std::ifstream walIn(Url().substr(7) + "-wal", std::ios::binary);
    if (walIn) wal.assign(std::istreambuf_iterator<char>(walIn), {});
    // Proves that the user's row really is in the bytes read. Without it, an unreadable or empty
    // file would pass the two searches below.
    ASSERT_NE(bytes.str().find("$argon2id$"), std::string::npos);
    EXPECT_EQ(bytes.str().find(password), std::string::npos);
    EXPECT_EQ(wal.find(password), std::string::npos);
}

// Runs each LoginTest once per engine, with EngineName supplying the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, LoginTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

}  // namespace
