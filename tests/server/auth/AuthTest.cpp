// Passwords, the cache of verified logins and the throttle of failed ones.
#include <gtest/gtest.h>

#include <fstream>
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
    void SetUp() override { ASSERT_TRUE(CPasswordHash::Init()); }
};

TEST_F(AuthTest, HashIsArgon2idSaltedAndNeverThePassword)
{
    std::string a = CPasswordHash::Hash("correct horse");
    std::string b = CPasswordHash::Hash("correct horse");
    EXPECT_TRUE(a.starts_with("$argon2id$")) << a;
    EXPECT_EQ(a.find("correct horse"), std::string::npos);
    EXPECT_NE(a, b);  // its own salt each time
    EXPECT_TRUE(CPasswordHash::Verify(a, "correct horse"));
    EXPECT_TRUE(CPasswordHash::Verify(b, "correct horse"));
    EXPECT_FALSE(CPasswordHash::Verify(a, "correct horse "));
    EXPECT_FALSE(CPasswordHash::Verify(a, ""));
    EXPECT_FALSE(CPasswordHash::Verify("not a hash", "correct horse"));
}

TEST_F(AuthTest, CacheVouchesOnlyForTheSamePasswordAndHashWithinItsLifetime)
{
    CLoginCache cache;
    cache.Remember("alice", "secret", "$hash1", 1000);
    EXPECT_TRUE(cache.Check("alice", "secret", "$hash1", 1000));
    EXPECT_TRUE(cache.Check("alice", "secret", "$hash1", 1000 + CLoginCache::kLifetimeSeconds - 1));
    EXPECT_FALSE(cache.Check("alice", "secret", "$hash1", 1000 + CLoginCache::kLifetimeSeconds));
    EXPECT_FALSE(cache.Check("alice", "Secret", "$hash1", 1000));
    EXPECT_FALSE(cache.Check("alice", "secret", "$hash2", 1000));  // the password was changed
    EXPECT_FALSE(cache.Check("bob", "secret", "$hash1", 1000));
    cache.Forget("alice");
    EXPECT_FALSE(cache.Check("alice", "secret", "$hash1", 1000));
}

TEST_F(AuthTest, ThrottleClosesAfterFreeFailuresForDoublingTimes)
{
    CLoginThrottle t(3);
    for (int i = 0; i < 3; ++i) t.Failed("k", 100);
    EXPECT_FALSE(t.Closed("k", 100));
    t.Failed("k", 100);  // 4th: closed 1 s
    EXPECT_TRUE(t.Closed("k", 100));
    EXPECT_FALSE(t.Closed("k", 101));
    t.Failed("k", 101);  // 5th: 2 s
    EXPECT_TRUE(t.Closed("k", 102));
    EXPECT_FALSE(t.Closed("k", 103));
    for (int i = 0; i < 20; ++i) t.Failed("k", 200);
    EXPECT_TRUE(t.Closed("k", 200 + CLoginThrottle::kMaxDelaySeconds - 1));
    EXPECT_FALSE(t.Closed("k", 200 + CLoginThrottle::kMaxDelaySeconds));
    EXPECT_FALSE(t.Closed("other", 200));
    t.Succeeded("k");
    t.Failed("k", 300);
    EXPECT_FALSE(t.Closed("k", 300));
    // Failures far apart are forgotten.
    CLoginThrottle slow(1);
    slow.Failed("k", 0);
    slow.Failed("k", CLoginThrottle::kForgetSeconds + 1);
    EXPECT_FALSE(slow.Closed("k", CLoginThrottle::kForgetSeconds + 1));
}

class LoginTest : public CEngineFixture {};

TEST_P(LoginTest, GuessingClosesTheUserEvenForTheRightPassword)
{
    AddUser("alice", "secret", "Alice");
    CAuthenticator auth;
    auto txn = Db().Begin(CDatabase::Mode::Read);
    ASSERT_TRUE(txn);
    UserRow user;
    for (int i = 0; i < CLoginThrottle::kFreeFailuresPerUser + 1; ++i)
        EXPECT_EQ(auth.Login(*txn, "alice", "guess" + std::to_string(i), "10.0.0.9", 1000, user),
                  LoginOutcome::Failed);
    EXPECT_EQ(auth.Login(*txn, "alice", "secret", "10.0.0.1", 1000, user), LoginOutcome::Failed);
    EXPECT_EQ(auth.Login(*txn, "alice", "secret", "10.0.0.1", 1001, user), LoginOutcome::Ok);
    EXPECT_EQ(user.alias, "Alice");
}

TEST_P(LoginTest, OneAddressGuessingManyUsersIsClosed)
{
    AddUser("alice", "secret", "Alice");
    CAuthenticator auth;
    auto txn = Db().Begin(CDatabase::Mode::Read);
    ASSERT_TRUE(txn);
    UserRow user;
    for (int i = 0; i < CLoginThrottle::kFreeFailuresPerAddress + 1; ++i)
        auth.Login(*txn, "user" + std::to_string(i), "guess", "10.6.6.6", 1000, user);
    EXPECT_EQ(auth.Login(*txn, "alice", "secret", "10.6.6.6", 1000, user), LoginOutcome::Failed);
    EXPECT_EQ(auth.Login(*txn, "alice", "secret", "10.0.0.1", 1000, user), LoginOutcome::Ok);
}

TEST_P(LoginTest, ThePasswordIsNowhereInTheDatabase)
{
    if (GetParam() != Engine::Sqlite) GTEST_SKIP() << "the file is SQLite's";
    const std::string password = "Tr0ub4dor&3-unique-marker";
    AddUser("alice", password, "Alice");
    db_.reset();  // everything written to the file
    std::ifstream in(Url().substr(7), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string wal;
    std::ifstream walIn(Url().substr(7) + "-wal", std::ios::binary);
    if (walIn) wal.assign(std::istreambuf_iterator<char>(walIn), {});
    ASSERT_NE(bytes.str().find("$argon2id$"), std::string::npos);
    EXPECT_EQ(bytes.str().find(password), std::string::npos);
    EXPECT_EQ(wal.find(password), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

}  // namespace
