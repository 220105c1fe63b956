/*
 * Wraps libsodium's argon2id password hashing, at its interactive cost limits, as one call that
 * makes a hash string and one that checks it.
 */
#include "auth/PasswordHash.h"

#include <sodium.h>

// sodium_init answers 1 when it had already run, which counts as success too.
bool CPasswordHash::Init() { return sodium_init() >= 0; }

std::string CPasswordHash::Hash(std::string_view password)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return out;
}

bool CPasswordHash::Verify(const std::string& hash, std::string_view password)
{
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}
