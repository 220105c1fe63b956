#pragma once
// The built game run headless on a script file, with its own store and home in a temporary folder.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Process.h"

namespace testsupport {

// The store file such a run uses.
std::string GameStorePath(const CTempDir& dir);

// Writes `script` to the folder and runs the game on it; `extraEnv` (NAME=VALUE) is added to the
// run's environment and `extraArgs` to its command line.
ProcessResult PlayScript(const CTempDir& dir, const std::string& script,
                         const std::vector<std::string>& extraEnv = {}, int timeoutSeconds = 60,
                         const std::vector<std::string>& extraArgs = {});

// What a script's "dump FILE" wrote; a discarded value (is_discarded()) when the file is missing
// or not JSON.
nlohmann::json ReadDump(const std::string& path);

}  // namespace testsupport
