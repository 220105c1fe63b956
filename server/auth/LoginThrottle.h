#pragma once
// CLoginThrottle: slows password guessing. Each key (a user name or a client address) may fail
// a few times freely; after that every further failure closes the key for a time that doubles
// up to a minute, and while it is closed a login is refused without checking the password (so
// a guesser costs the server no hashing either). A success opens the key again; failures are
// forgotten after a quiet quarter of an hour. Time is in seconds, passed in. Thread-safe.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

class CLoginThrottle {
public:
    static constexpr int kFreeFailuresPerUser = 3;
    // One address may be a whole school behind one router: it gets more slack than a user.
    static constexpr int kFreeFailuresPerAddress = 20;
    static constexpr int64_t kMaxDelaySeconds = 60;
    static constexpr int64_t kForgetSeconds = 15 * 60;
    static constexpr size_t kMaxKeys = 100000;

    explicit CLoginThrottle(int freeFailures) : freeFailures_(freeFailures) {}

    bool Closed(std::string_view key, int64_t now);
    void Failed(std::string_view key, int64_t now);
    void Succeeded(std::string_view key);

private:
    struct State {
        int failures = 0;
        int64_t lastFailure = 0;
        int64_t closedUntil = 0;
    };
    void DropStale(int64_t now);

    int freeFailures_;
    std::mutex mutex_;
    std::unordered_map<std::string, State> keys_;
};
