#pragma once
// Where the store file lives: the --store value, else $QUILLO_STORE, else
// $XDG_DATA_HOME/quillo/registry.sqlite (~/.local/share/quillo/... when XDG_DATA_HOME is unset).
#include <string>

namespace platform {

std::string ResolveStorePath(const std::string& commandLineValue);

}  // namespace platform
