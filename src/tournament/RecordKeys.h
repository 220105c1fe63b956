#pragma once
// Key paths of the tournament records: a tournament's key is its parent's path + "\" + its id in
// decimal, a score's key its tournament's path + "\" + its rank index.
#include <cstdint>
#include <string>

#include "core/RegistryStore.h"
#include "core/WString.h"

inline CWString ChildPath(const CWString& parent, const CWString& name)
{
    return CWString::Concat(CWString::Concat(parent, CWString(u"\\")), name);
}

// The path up to, not including, its last "\"; empty when it has none.
inline CWString ParentPath(const CWString& path)
{
    int last = -1;
    for (int at = path.FindChar(u'\\', 0); at >= 0; at = path.FindChar(u'\\', at + 1)) last = at;
    return last > 0 ? path.Left(last) : CWString();
}

// Decimal without leading zeros, for the full unsigned range (ids above 2^31 included).
inline CWString DecimalName(uint32_t value) { return CWString(std::to_string(value).c_str()); }

inline RegistryKey KeyAt(const CWString& path) { return RegistryKey(path, HKEY_CURRENT_USER); }
