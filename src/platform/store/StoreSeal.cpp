#include "platform/store/StoreSeal.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>

namespace platform {
namespace {

constexpr uint32_t kWalMagic = 0x377F0682;  // the low bit chooses the checksums' byte order
constexpr uint32_t kWalVersion = 3007000;
constexpr size_t kWalHeaderBytes = 32;
constexpr size_t kFrameHeaderBytes = 24;

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

struct Checksum {
    bool bigEndian = true;
    uint32_t s0 = 0, s1 = 0;

    void Add(const uint8_t* data, size_t size)
    {
        for (size_t i = 0; i + 8 <= size; i += 8) {
            s0 += (bigEndian ? Be32(data + i) : Le32(data + i)) + s1;
            s1 += (bigEndian ? Be32(data + i + 4) : Le32(data + i + 4)) + s0;
        }
    }
    bool Matches(const uint8_t* stored) const { return Be32(stored) == s0 && Be32(stored + 4) == s1; }
};

bool ValidPageSize(uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// The highest serial of a copy of the seal with this identity in the page; old copies may linger
// in a page's free space, and serials only grow.
bool SealIn(const std::vector<uint8_t>& page, const StoreSeal& seal, uint64_t& serial)
{
    bool found = false;
    auto at = page.begin();
    while ((at = std::search(at, page.end(), seal.identity.begin(), seal.identity.end())) != page.end()) {
        StoreSeal copy;
        const size_t offset = static_cast<size_t>(at - page.begin());
        if (copy.Decode(page.data() + offset, page.size() - offset)) {
            serial = found ? std::max(serial, copy.serial) : copy.serial;
            found = true;
        }
        ++at;
    }
    return found;
}

// What the committed transactions of a log carry: whether each had the seal, and the serials.
struct Transactions {
    int committed = 0;
    bool allSealed = true;
    bool ordered = true;
    uint64_t first = 0, last = 0;
};

void EndTransaction(Transactions& t, bool sealed, uint64_t serial)
{
    ++t.committed;
    if (!sealed) {
        t.allSealed = false;
        return;
    }
    if (t.committed == 1) t.first = serial;
    // A commit that failed after its frames were written may repeat a serial.
    else t.ordered = t.ordered && serial >= t.last;
    t.last = serial;
}

}  // namespace

StoreSeal StoreSeal::Make()
{
    StoreSeal seal;
    sqlite3_randomness(static_cast<int>(seal.identity.size()), seal.identity.data());
    return seal;
}

std::vector<uint8_t> StoreSeal::Encode() const
{
    std::vector<uint8_t> bytes(identity.begin(), identity.end());
    for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(serial >> shift));
    return bytes;
}

bool StoreSeal::Decode(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < kBytes) return false;
    std::copy(data, data + kIdentityBytes, identity.begin());
    serial = 0;
    for (size_t i = kIdentityBytes; i < kBytes; ++i) serial = serial << 8 | data[i];
    return true;
}

LogVerdict CheckWriteAheadLog(const std::string& walPath, const StoreSeal* seal, uint32_t pageSize,
                              std::string& why)
{
    std::ifstream in(walPath, std::ios::binary);
    uint8_t header[kWalHeaderBytes];
    if (!in || !in.read(reinterpret_cast<char*>(header), sizeof header)) return LogVerdict::kNothing;
    const uint32_t magic = Be32(header);
    const uint32_t logPageSize = Be32(header + 8);
    // SQLite ignores a log whose header is not whole and sound, and starts it afresh.
    if ((magic & ~1u) != kWalMagic || Be32(header + 4) != kWalVersion || !ValidPageSize(logPageSize))
        return LogVerdict::kNothing;
    Checksum sum;
    sum.bigEndian = (magic & 1) != 0;
    sum.Add(header, 24);
    if (!sum.Matches(header + 24)) return LogVerdict::kNothing;

    Transactions t;
    bool sealed = false;
    uint64_t serial = 0;
    std::vector<uint8_t> frame(kFrameHeaderBytes + logPageSize);
    std::vector<uint8_t> page(logPageSize);
    // Frames count up to the first that is torn, salted for an earlier log, or fails the chain.
    while (in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()))) {
        const uint8_t* fh = frame.data();
        if (Be32(fh) == 0 || !std::equal(fh + 8, fh + 16, header + 16)) break;
        sum.Add(fh, 8);
        sum.Add(fh + kFrameHeaderBytes, logPageSize);
        if (!sum.Matches(fh + 16)) break;
        page.assign(frame.begin() + kFrameHeaderBytes, frame.end());
        uint64_t found = 0;
        if (seal != nullptr && SealIn(page, *seal, found)) {
            serial = sealed ? std::max(serial, found) : found;
            sealed = true;
        }
        if (Be32(fh + 4) != 0) {  // a commit frame ends a transaction
            EndTransaction(t, sealed, serial);
            sealed = false;
        }
    }
    if (t.committed == 0) return LogVerdict::kNothing;
    if (seal == nullptr) {
        why = "a write-ahead log beside it does not belong to it";
        return LogVerdict::kForeign;
    }
    if (pageSize != logPageSize || !t.allSealed) {
        why = "a write-ahead log beside it belongs to another store";
        return LogVerdict::kForeign;
    }
    if (!t.ordered || t.first > seal->serial + 1 || t.last < seal->serial) {
        why = "a write-ahead log beside it is from another copy of it";
        return LogVerdict::kForeign;
    }
    return LogVerdict::kOwn;
}

}  // namespace platform
