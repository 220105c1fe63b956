/*
 * Keeps strings and numbers as plain bytes in the current store, and answers string-table texts.
 * Reads go through ReadData, which fails when there is no store; writes go through WriteData,
 * which creates the key and sets the value in one transaction. The typed routines around them
 * encode or check the bytes and assign their output only after the checks have passed.
 * DeleteKeyTree runs a recursive walk inside a single transaction. Overrides of table texts live
 * in process memory, not in the store.
 */
#include "core/RegistryStore.h"

#include <cassert>
#include <map>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTransaction.h"

namespace {

constexpr int kStringTableMax = 254;     // a 255-unit buffer, terminator included
constexpr int kReadStringMax = 1023;     // a 2048-byte buffer, terminator included
constexpr int kSubkeyNameMax = 511;      // a 512-unit buffer, terminator included

// A function-local static, built on first use, so LoadString and SetStringOverride share one map
// whichever is called first.
std::map<int, CWString>& Overrides()
{
    static std::map<int, CWString> overrides;
    return overrides;
}

// Low byte first, whatever the machine's byte order: u"A" becomes 41 00. The terminator is not
// stored, so an empty text gives no bytes.
std::vector<uint8_t> EncodeUnits(const CWString& text)
{
    std::vector<uint8_t> data;
    data.reserve(2 * static_cast<size_t>(text.Length()));
    for (const char16_t* p = text.Text(); *p != 0; ++p) {
        data.push_back(static_cast<uint8_t>(*p & 0xFF));
        data.push_back(static_cast<uint8_t>(*p >> 8));
    }
    return data;
}

// The text as a zero-filled read buffer would hold it: it ends at the first zero unit, and an
// odd last byte is a unit of its own.
CWString DecodeUnits(const std::vector<uint8_t>& data)
{
    std::u16string units((data.size() + 1) / 2, u'\0');
    // Even positions fill the low half of a unit and odd ones the high half: bytes 41 00 42 give
    // 0x0041, then 0x0042.
    for (size_t i = 0; i < data.size(); ++i) units[i / 2] |= static_cast<char16_t>(data[i] << (8 * (i % 2)));
    return CWString(units.c_str());
}

bool ReadData(const RegistryKey& key, const CWString& name, std::vector<uint8_t>& data)
{
    platform::CSqliteStore* store = platform::CurrentStore();
    return store != nullptr && store->ReadValue(key.root, key.path.ToUtf8(), name.ToUtf8(), data);
}

bool WriteData(const RegistryKey& key, const CWString& name, uint32_t type, const std::vector<uint8_t>& data)
{
    platform::CSqliteStore* store = platform::CurrentStore();
    platform::StoreTransaction scope(store);
    int64_t id = 0;
    // The order matters: CreateKey supplies the id that WriteValue needs, and Commit is reached
    // only when both succeeded.
    return scope.Active() && store->CreateKey(key.root, key.path.ToUtf8(), id) &&
           store->WriteValue(id, name.ToUtf8(), type, data) && scope.Commit();
}

bool KeyExists(const RegistryKey& key)
{
    platform::CSqliteStore* store = platform::CurrentStore();
    int64_t id = 0;
    return store != nullptr && store->FindKey(key.root, key.path.ToUtf8(), id);
}

// Subkeys are always taken from index 0, as each deletion shifts the rest down. A subkey that
// cannot be deleted would come back at index 0, so the first failure ends the walk.
bool DeleteTreeInScope(const RegistryKey& key)
{
    CWString name;
    while (EnumSubkey(key, 0, name)) {
        // The child path is the parent's path, a backslash and the name, under the same root: "A"
        // with subkey "B" gives "A\B".
        RegistryKey child(CWString::Concat(CWString::Concat(key.path, CWString(u"\\")), name), key.root);
        if (!DeleteTreeInScope(child)) return false;
    }
    // The key itself goes last, once the walk finds no further subkey at index 0.
    return platform::CurrentStore()->DeleteEmptyKey(key.root, key.path.ToUtf8());
}

}  // namespace

// String table

CWString LoadString(int id)
{
    const auto found = Overrides().find(id);
    if (found != Overrides().end()) return found->second;
    // The first entry with the id wins, and the null text ends the table. An unknown id runs to
    // that end and gets an empty string.
    for (const StringTableEntry* entry = kStringTable; entry->text != nullptr; ++entry) {
        if (entry->id != id) continue;
        const CWString text(entry->text);
        return text.Length() > kStringTableMax ? text.Left(kStringTableMax) : text;
    }
    return CWString();
}

void SetStringOverride(int id, const CWString& text) { Overrides()[id] = text; }

// Keys

void OpenAppKey(RegistryKey& key) { SetKey(key, LoadString(301), HKEY_CURRENT_USER); }

void SetKey(RegistryKey& key, const CWString& path, uint32_t root)
{
    key.path = path;
    key.root = root;
}

// Values

bool ReadString(const RegistryKey& key, const CWString& name, CWString& out)
{
    return ReadString(key, name, out, kReadStringMax);
}

bool ReadString(const RegistryKey& key, const CWString& name, CWString& out, int maxChars)
{
    assert(maxChars >= 0 && "ReadString bound must not be negative");
    std::vector<uint8_t> data;
    // The bound counts code units and the data counts bytes, hence the factor 2: with maxChars 3,
    // six bytes pass and seven fail.
    if (!ReadData(key, name, data) || data.size() > 2 * static_cast<size_t>(maxChars)) return false;
    out = DecodeUnits(data);
    return true;
}

bool WriteString(const RegistryKey& key, const CWString& name, const CWString& text)
{
    return WriteData(key, name, REG_SZ, EncodeUnits(text));
}

bool ReadDword(const RegistryKey& key, const CWString& name, uint32_t& out)
{
    std::vector<uint8_t> data;
    if (!ReadData(key, name, data) || data.size() != 4) return false;
    // Assembled from the low byte up: 2D 01 00 00 gives 0x2D + 0x100 = 301.
    out = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    return true;
}

bool ReadDword(const RegistryKey& key, const CWString& name, int32_t& out)
{
    uint32_t value = 0;
    if (!ReadDword(key, name, value)) return false;
    // The same 32 bits seen as signed, so a stored 0xFFFFFFFF reads as -1.
    out = static_cast<int32_t>(value);
    return true;
}

bool WriteDword(const RegistryKey& key, const CWString& name, uint32_t value)
{
    const std::vector<uint8_t> data = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                       uint8_t(value >> 24)};
    return WriteData(key, name, REG_DWORD, data);
}

uint32_t ReadDwordOrWrite(const RegistryKey& key, const CWString& name, uint32_t fallback)
{
    uint32_t value = fallback;
    // A failed read leaves value at the fallback. Data of the wrong size counts as a failed read
    // too, so it is replaced by the fallback. The write's result does not change the answer.
    if (!ReadDword(key, name, value)) WriteDword(key, name, fallback);
    return value;
}

// Subkeys

bool EnumSubkey(const RegistryKey& key, int index, CWString& out)
{
    platform::CSqliteStore* store = platform::CurrentStore();
    std::string name;
    if (store == nullptr || !store->SubkeyName(key.root, key.path.ToUtf8(), index, name)) return false;
    CWString wide = CWString::FromUtf8(name);
    // Checked on the local copy, so an overlong name leaves out unchanged. The caller gets the
    // same false as for an index without a subkey.
    if (wide.Length() > kSubkeyNameMax) return false;
    out = std::move(wide);
    return true;
}

bool DeleteKeyTree(const RegistryKey& key)
{
    // A missing key is no fault of an enclosing transaction: answered before a scope opens.
    if (!KeyExists(key)) return false;
    // One scope spans the whole recursion; a failure at any depth skips Commit.
    platform::StoreTransaction scope(platform::CurrentStore());
    return scope.Active() && DeleteTreeInScope(key) && scope.Commit();
}
