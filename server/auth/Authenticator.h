#pragma once
// CAuthenticator: checks the credentials every request carries. A wrong name and a wrong
// password look the same from outside (same answer, same hashing work); a locked user is told
// so only after the password proved right, so the lock is no oracle for guessers. Failures
// close the user name and the client address for a while (CLoginThrottle). Thread-safe.
#include <cstdint>
#include <semaphore>
#include <string>
#include <string_view>

#include "auth/LoginCache.h"
#include "auth/LoginThrottle.h"
#include "store/Database.h"

enum class LoginOutcome {
    Ok,
    Failed,  // unknown user, wrong password, or throttled
    Locked,
    Error,  // the database could not be read
};

class CAuthenticator {
public:
    CAuthenticator();

    // Looks the user up in `txn` and verifies the password; fills `user` on Ok and Locked.
    LoginOutcome Login(CDbTransaction& txn, std::string_view name, std::string_view password,
                       std::string_view clientAddress, int64_t now, UserRow& user);

    // Called when a user's lock or password changed, so the cache vouches no longer.
    void Forget(std::string_view name) { cache_.Forget(name); }

private:
    bool PasswordMatches(const UserRow& user, std::string_view password, int64_t now);
    void CountFailure(std::string_view name, std::string_view clientAddress, int64_t now);

    // Each argon2id check takes 64 MiB: a burst of logins waits here instead of taking gigabytes.
    static constexpr int kConcurrentHashes = 4;
    bool VerifyHash(const std::string& hash, std::string_view password);

    std::counting_semaphore<kConcurrentHashes> hashing_{kConcurrentHashes};
    std::string dummyHash_;  // verified against for unknown users, to take the same time
    CLoginCache cache_;
    CLoginThrottle userThrottle_{CLoginThrottle::kFreeFailuresPerUser};
    CLoginThrottle addressThrottle_{CLoginThrottle::kFreeFailuresPerAddress};
};
