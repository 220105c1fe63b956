#pragma once
// The string table and the registry routines, over the process-wide store (platform/store/Store.h).
//
// Contract:
// - Every routine does one thing atomically and answers true on success. On failure it answers
//   false and leaves its output unchanged, so the caller's prepared default stays in place.
// - Reads, EnumSubkey and DeleteKeyTree never create a key; writes create the key and any
//   missing parents.
// - Strings are stored as REG_SZ, their UTF-16LE code units without terminator; numbers as
//   REG_DWORD, 4 bytes little-endian. Reads do not look at the stored type.
// - A string read fails when the value is longer than the bound (1023 code units, or maxChars);
//   a number read fails unless the data is exactly 4 bytes.
// - Key paths and value names compare case-insensitively for ASCII letters.
// - To write several values as one record, wrap the calls in a platform::StoreTransaction.
// - Screen code only: one thread at a time.
#include <cstdint>

#include "core/RegistryKey.h"
#include "core/WString.h"

inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_DWORD = 4;

// The string-table entry `id`, at most 254 code units; empty when there is none.
CWString LoadString(int id);
// Replaces the text LoadString answers for `id` (the --server / QUILLO_SERVER host for 302).
// Set at start-up; an override is answered in full.
void SetStringOverride(int id, const CWString& text);

void OpenAppKey(RegistryKey& key);
void SetKey(RegistryKey& key, const CWString& path, uint32_t root = HKEY_CURRENT_USER);

bool ReadString(const RegistryKey& key, const CWString& name, CWString& out);
bool ReadString(const RegistryKey& key, const CWString& name, CWString& out, int maxChars);
bool WriteString(const RegistryKey& key, const CWString& name, const CWString& text);
bool ReadDword(const RegistryKey& key, const CWString& name, uint32_t& out);
bool ReadDword(const RegistryKey& key, const CWString& name, int32_t& out);
bool WriteDword(const RegistryKey& key, const CWString& name, uint32_t value);
// The number `name`; when it cannot be read, `fallback`, which is also written so that the value
// exists from then on.
uint32_t ReadDwordOrWrite(const RegistryKey& key, const CWString& name, uint32_t fallback);
// The name of the subkey at `index` (0-based, in creation order).
bool EnumSubkey(const RegistryKey& key, int index, CWString& out);
// Deletes the key with all its subkeys and values. All or nothing: when some subkey cannot be
// deleted, nothing is deleted and the answer is false.
bool DeleteKeyTree(const RegistryKey& key);
