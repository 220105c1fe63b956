#pragma once
// CAuthenticator: checks the credentials every request carries. A wrong name and a wrong
// password look the same from outside (same answer, same hashing work); a locked user is told
// so only after the password proved right, so the lock is no oracle for guessers.
//
// A login the cache vouches for is answered at once on the caller's thread (Cached): no hash,
// no database read, no throttle, so it never waits behind anyone's hashing. Any other check
// (Verify) is admitted by CLoginThrottle, waits out its delay on a timer (holding no thread),
// then runs on the bounded hash pool, whose queue is fair between addresses; when the pool's
// queue or the delay queue is full, or the throttle would keep it waiting too long, it ends
// Busy at once (never Failed: a right password is never called wrong for want of room).
// Thread-safe.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "auth/DelayQueue.h"
#include "auth/LoginCache.h"
#include "auth/LoginThrottle.h"
#include "auth/HashPool.h"
#include "store/Database.h"

enum class LoginOutcome {
    Ok,
    Failed,  // unknown user or wrong password
    Locked,
    Busy,    // no room to check now; the request should be answered SERVER_BUSY
    Error,   // the database could not be read
};

class CAuthenticator {
public:
    // Each argon2id check takes 64 MiB: the pool's size bounds that memory.
    static constexpr size_t kDefaultHashThreads = 4;
    static constexpr size_t kDefaultHashQueue = 256;
    static constexpr size_t kMaxDelayed = 10000;

    using Done = std::function<void(LoginOutcome, const UserRow&)>;

    explicit CAuthenticator(size_t hashThreads = kDefaultHashThreads, size_t hashQueue = kDefaultHashQueue);
    ~CAuthenticator();

    // Whether the cache vouches for this login, with the cached row in `user`.
    CLoginCache::Hit Cached(std::string_view name, std::string_view password, int64_t now, UserRow& user);
    // The row read again after a Stale hit; false when the password must be verified again.
    bool Refresh(std::string_view name, const UserRow& user, int64_t now) { return cache_.Refresh(name, user, now); }
    // Checks `password` against `user` (null: no such user) and calls `done` once, on another
    // thread or on this one.
    void Verify(const UserRow* user, std::string_view name, std::string_view password,
                std::string_view clientAddress, int64_t now, Done done);

    // Called when a user's lock or password changed, so the cache vouches no longer.
    void Forget(std::string_view name) { cache_.Forget(name); }
    // Ends the pools; checks still waiting end Busy.
    void Stop();

    const CHashPool& HashPool() const { return hashes_; }
    size_t Delayed() const { return delayed_.Waiting(); }

private:
    struct Check;
    void Hash(std::shared_ptr<Check> check);
    void EndBusy(Check& check);

    std::string dummyHash_;  // verified against for unknown users, to take the same time
    CLoginCache cache_;
    CLoginThrottle throttle_;
    CHashPool hashes_;
    CDelayQueue delayed_;
};
