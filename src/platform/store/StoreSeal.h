#pragma once
// The seal that ties a store's write-ahead log to the store file beside it.
//
// Contract:
// - Every store holds one seal: a random identity made when the store is created and a serial
//   that every committed transaction that writes raises by one, so each transaction in the log
//   carries a copy of the seal in one of its pages.
// - CheckWriteAheadLog reads a log the way SQLite's recovery would (header checksum, salts,
//   the checksum chain, commit frames) without opening it through SQLite, and says whether the
//   transactions SQLite would replay are this store's: each carries the identity, and their
//   serials continue the one in the file (the file's serial lies between the first one less one
//   and the last, since the file only ever takes transactions from its own log).
// - A log SQLite would replay nothing from (missing, empty, torn header, no committed frame) is
//   kNothing: it cannot change the store.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct StoreSeal {
    static constexpr size_t kIdentityBytes = 16;
    static constexpr size_t kBytes = kIdentityBytes + 8;

    std::array<uint8_t, kIdentityBytes> identity{};
    uint64_t serial = 0;

    // A fresh identity, serial 0.
    static StoreSeal Make();
    // Identity, then the serial big-endian: kBytes.
    std::vector<uint8_t> Encode() const;
    bool Decode(const uint8_t* data, size_t size);
};

enum class LogVerdict { kNothing, kOwn, kForeign };

// `seal` is the seal in the store file (null when the file has none: then any transaction to
// replay is foreign); `pageSize` the file's page size (0 when the file is empty). For kForeign,
// `why` says what is wrong.
LogVerdict CheckWriteAheadLog(const std::string& walPath, const StoreSeal* seal, uint32_t pageSize,
                              std::string& why);

}  // namespace platform
