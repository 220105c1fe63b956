#pragma once
// CPasswordHash: passwords as argon2id strings (libsodium's crypto_pwhash_str, which carries
// its own salt and cost). The clear password is never kept. Thread-safe; Init must have run.
#include <string>
#include <string_view>

class CPasswordHash {
public:
    // libsodium's start-up; false when the library cannot be used.
    static bool Init();

    // An argon2id string for `password`, or empty when hashing failed (out of memory).
    static std::string Hash(std::string_view password);
    static bool Verify(const std::string& hash, std::string_view password);
};
