#pragma once
// CLoginThrottle: slows password guessing without locking players out.
//
// The policy:
// - Failed checks are counted per (name, address) and per address. Counts are forgotten after a
//   quarter of an hour without a failure; a success resets nothing, so an attacker cannot wash
//   his guesses away by logging in to an account of his own.
// - Nothing is ever refused for being throttled: a check is delayed. A key past its free
//   failures (3 per name and address, 20 per address) admits one check per interval; the
//   interval doubles with each further failure, up to 30 s for a name at an address and 2 s for
//   an address. Checks still running count as failures until they end, and checks that arrive
//   faster are scheduled into the later slots, so parallel guesses are as slow as sequential
//   ones.
// - The address's interval applies only to names that have failed from that address already,
//   so players who share an address with an attacker (a school, a NAT, a load balancer) wait
//   for nobody; and a name's interval is per address, so the owner of a guessed name logs in
//   from anywhere else at once.
// - A check that would have to wait longer than a minute is not queued: the caller answers
//   "busy" (never "wrong password"), and the caller's memory stays bounded.
// - Logins the cache vouches for never come here (CAuthenticator).
// Time is in milliseconds of a steady clock, passed in. Thread-safe.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

class CLoginThrottle {
public:
    static constexpr int kFreePerNameAddress = 3;
    static constexpr int kFreePerAddress = 20;
    static constexpr int64_t kFirstNameIntervalMs = 1000;
    static constexpr int64_t kMaxNameIntervalMs = 30'000;
    static constexpr int64_t kFirstAddressIntervalMs = 100;
    static constexpr int64_t kMaxAddressIntervalMs = 2'000;
    static constexpr int64_t kMaxWaitMs = 60'000;
    static constexpr int64_t kForgetMs = 15 * 60 * 1000;
    static constexpr size_t kMaxKeys = 100000;

    struct Admission {
        bool admitted;      // false: the wait would be too long; answer busy
        int64_t checkAtMs;  // when the check may run (now when there is no wait)
    };

    // Reserves the slot for one check of `name` from `address`; an admitted check must be
    // ended by exactly one Ended call.
    Admission Admit(std::string_view name, std::string_view address, int64_t nowMs);
    void Ended(std::string_view name, std::string_view address, bool failed, int64_t nowMs);

private:
    struct State {
        int failures = 0;
        int pending = 0;  // admitted checks not yet ended
        int64_t lastFailureMs = 0;
        int64_t nextSlotMs = 0;
    };
    using Keys = std::unordered_map<std::string, State>;

    static std::string NameKey(std::string_view name, std::string_view address);
    // The key's state with old failures forgotten, or null when it is not tracked.
    State* Find(Keys& keys, const std::string& key, int64_t nowMs);
    // The key's state, made when missing; null past the cap on keys.
    State* Track(Keys& keys, const std::string& key, int64_t nowMs);
    static int64_t Interval(const State& s, int free, int64_t first, int64_t max);

    std::mutex mutex_;
    Keys names_;      // "address\nname"
    Keys addresses_;
};
