/*
 * Remembers proven logins, one entry per name, as a keyed digest of name and password beside the
 * user row. Check compares digests and reports whether the row is recent; after a Stale hit,
 * Refresh stores a newly read row or drops the entry. Digests are computed before the mutex is
 * taken, so hashing does not hold up other callers.
 */
#include "auth/LoginCache.h"

#include <algorithm>

CLoginCache::CLoginCache() { randombytes_buf(key_, sizeof key_); }

CLoginCache::~CLoginCache() { sodium_memzero(key_, sizeof key_); }

CLoginCache::Digest CLoginCache::DigestOf(std::string_view name, std::string_view password) const
{
    // Length-prefixed parts, so no two (name, password) pairs feed the same bytes.
    crypto_generichash_state state;
    crypto_generichash_init(&state, key_, sizeof key_, crypto_generichash_BYTES);
    for (std::string_view part : {name, password}) {
        // Without the sizes, ("ab", "c") and ("a", "bc") would give the same digest.
        uint64_t size = part.size();
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                                  part.size());
    }
    Digest out;
    crypto_generichash_final(&state, out.data(), out.size());
    return out;
}

int64_t CLoginCache::Expiry(int64_t now, int64_t verified)
{
    const int64_t spread = kLifetimeSeconds / 5;
    // Spreads expiry by a fifth either way, so logins remembered together do not all lapse
    // together. A lifetime of 100 would give 80 to 120; the +1 is there because the upper bound is
    // exclusive.
    int64_t lifetime = kLifetimeSeconds - spread + randombytes_uniform(static_cast<uint32_t>(2 * spread + 1));
    // However often Check extends an entry, it ends kMaxAgeSeconds after the password was last
    // verified.
    return std::min(now + lifetime, verified + kMaxAgeSeconds);
}

CLoginCache::Hit CLoginCache::Check(std::string_view name, std::string_view password, int64_t now,
                                    UserRow& user)
{
    Digest digest = DigestOf(name, password);
    std::lock_guard lock(mutex_);
    auto it = entries_.find(std::string(name));
    if (it == entries_.end() || it->second.expires <= now) return Hit::None;
    // Compares in constant time. A mismatch leaves the entry alone, so a wrong guess does not
    // evict the real user's login.
    if (sodium_memcmp(it->second.digest.data(), digest.data(), digest.size()) != 0) return Hit::None;
    it->second.expires = Expiry(now, it->second.verified);
    user = it->second.user;
    return now - it->second.rowRead < kRowSeconds ? Hit::Fresh : Hit::Stale;
}

bool CLoginCache::Refresh(std::string_view name, const UserRow& user, int64_t now)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(std::string(name));
    if (it == entries_.end()) return false;
    // The digest only vouches for the password behind the old hash, so a new hash or another id
    // under this name voids it. Other changes, such as a lock, are taken over with the row.
    if (it->second.user.passHash != user.passHash || it->second.user.id != user.id) {
        entries_.erase(it);
        return false;
    }
    it->second.user = user;
    it->second.rowRead = now;
    return true;
}

void CLoginCache::Remember(std::string_view name, std::string_view password, const UserRow& user,
                           int64_t now)
{
    Digest digest = DigestOf(name, password);
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxEntries) DropExpired(now);
    // When full of live entries, a new name is simply not cached, while a known name can still be
    // replaced.
    if (entries_.size() >= kMaxEntries && !entries_.contains(std::string(name))) return;
    entries_[std::string(name)] = Entry{digest, user, now, Expiry(now, now), now};
}

void CLoginCache::Forget(std::string_view name)
{
    std::lock_guard lock(mutex_);
    entries_.erase(std::string(name));
}

void CLoginCache::DropExpired(int64_t now)
{
    std::erase_if(entries_, [now](const auto& item) { return item.second.expires <= now; });
}
