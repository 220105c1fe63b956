#pragma once
// CLoginCache: the logins verified in the last few minutes, so that the requests of one
// synchronisation (each carries the password) do not each pay the argon2id cost. It keeps no
// password: per user name a keyed BLAKE2b digest of name and password under a key drawn at
// random when the cache is made, so nothing in memory can be checked against a guess without
// that key. An entry also remembers which stored hash it vouches for, so a changed password
// is verified afresh. Thread-safe.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

class CLoginCache {
public:
    static constexpr int64_t kLifetimeSeconds = 300;
    static constexpr size_t kMaxEntries = 100000;

    CLoginCache();
    ~CLoginCache();

    // True when `name` with `password` was remembered against `passHash` within the lifetime.
    bool Check(std::string_view name, std::string_view password, std::string_view passHash,
               int64_t now);
    void Remember(std::string_view name, std::string_view password, std::string_view passHash,
                  int64_t now);
    void Forget(std::string_view name);

private:
    using Digest = std::array<unsigned char, crypto_generichash_BYTES>;
    struct Entry {
        Digest digest;
        int64_t expires;
    };

    Digest DigestOf(std::string_view name, std::string_view password,
                    std::string_view passHash) const;
    void DropExpired(int64_t now);

    unsigned char key_[crypto_generichash_KEYBYTES];
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};
