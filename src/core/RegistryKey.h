#pragma once
// RegistryKey: names a key of the registry store by its root and its path below the root
// (backslash separated, e.g. Software\ke-vor\Quillo\Tournaments). It holds no open handle; the
// routines of RegistryStore.h open and close the key on every call.
#include <cstdint>

#include "core/WString.h"

// The root of every key the program uses.
inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;

class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const CWString& keyPath, uint32_t keyRoot = HKEY_CURRENT_USER);
    virtual ~RegistryKey();
    RegistryKey(const RegistryKey&) = default;
    RegistryKey& operator=(const RegistryKey&) = default;

    uint32_t root = HKEY_CURRENT_USER;
    CWString path;
};
