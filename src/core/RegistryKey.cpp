/*
 * Copies path and root as given, without consulting the store.
 */
#include "core/RegistryKey.h"

RegistryKey::RegistryKey(const CWString& keyPath, uint32_t keyRoot) : root(keyRoot), path(keyPath) {}

RegistryKey::~RegistryKey() = default;
