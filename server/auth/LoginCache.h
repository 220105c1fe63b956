#pragma once
// CLoginCache: the logins verified lately, so that the requests of a synchronisation (each
// carries the password) do not each pay the argon2id cost, and so that a verified login needs
// no database read either: the entry keeps the user's row as it was when the password was
// verified, trusted for kRowSeconds before it must be read again (a cheap read, no hash), so a
// lock or a new password reaches a running server within a second. It keeps no password: per user name a keyed BLAKE2b digest of name and password
// under a key drawn at random when the cache is made, so nothing in memory can be checked
// against a guess without that key.
//
// An entry lives about kLifetimeSeconds from its last use (each use renews it, and the
// lifetime is jittered by up to a fifth either way, so users verified together are not all
// re-hashed together), but never longer than kMaxAgeSeconds from its verification.
// Thread-safe.
#include <sodium.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/Database.h"

class CLoginCache {
public:
    static constexpr int64_t kLifetimeSeconds = 300;
    static constexpr int64_t kMaxAgeSeconds = 600;
    static constexpr int64_t kRowSeconds = 1;
    static constexpr size_t kMaxEntries = 100000;

    enum class Hit {
        None,   // not vouched for: verify the password
        Fresh,  // vouched for, and `user` is recent
        Stale,  // vouched for, but read the row again and Refresh it (or verify if it changed)
    };

    CLoginCache();
    ~CLoginCache();

    // Whether `name` with `password` was verified and the entry has not expired, with the
    // row as cached in `user`; renews the entry.
    Hit Check(std::string_view name, std::string_view password, int64_t now, UserRow& user);
    // The row read again for a Stale hit; false (and the entry dropped) when its password
    // hash changed, so the password must be verified afresh.
    bool Refresh(std::string_view name, const UserRow& user, int64_t now);
    void Remember(std::string_view name, std::string_view password, const UserRow& user, int64_t now);
    void Forget(std::string_view name);

private:
    using Digest = std::array<unsigned char, crypto_generichash_BYTES>;
    struct Entry {
        Digest digest;
        UserRow user;
        int64_t verified;
        int64_t expires;
        int64_t rowRead;
    };

    Digest DigestOf(std::string_view name, std::string_view password) const;
    static int64_t Expiry(int64_t now, int64_t verified);
    void DropExpired(int64_t now);

    unsigned char key_[crypto_generichash_KEYBYTES];
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};
