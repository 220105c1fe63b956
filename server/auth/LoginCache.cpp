#include "auth/LoginCache.h"

CLoginCache::CLoginCache() { randombytes_buf(key_, sizeof key_); }

CLoginCache::~CLoginCache() { sodium_memzero(key_, sizeof key_); }

CLoginCache::Digest CLoginCache::DigestOf(std::string_view name, std::string_view password,
                                          std::string_view passHash) const
{
    // Length-prefixed parts, so no two (name, password) pairs feed the same bytes.
    crypto_generichash_state state;
    crypto_generichash_init(&state, key_, sizeof key_, crypto_generichash_BYTES);
    for (std::string_view part : {name, password, passHash}) {
        uint64_t size = part.size();
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                                  part.size());
    }
    Digest out;
    crypto_generichash_final(&state, out.data(), out.size());
    return out;
}

bool CLoginCache::Check(std::string_view name, std::string_view password,
                        std::string_view passHash, int64_t now)
{
    Digest digest = DigestOf(name, password, passHash);
    std::lock_guard lock(mutex_);
    auto it = entries_.find(std::string(name));
    if (it == entries_.end() || it->second.expires <= now) return false;
    return sodium_memcmp(it->second.digest.data(), digest.data(), digest.size()) == 0;
}

void CLoginCache::Remember(std::string_view name, std::string_view password,
                           std::string_view passHash, int64_t now)
{
    Digest digest = DigestOf(name, password, passHash);
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxEntries) DropExpired(now);
    if (entries_.size() >= kMaxEntries) return;
    entries_[std::string(name)] = Entry{digest, now + kLifetimeSeconds};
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
