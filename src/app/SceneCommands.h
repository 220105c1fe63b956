#pragma once
// The script commands that look at the screens: dump, until-screen, expect-screen.
//
//   dump FILE            writes the JSON of DumpScene()
//   until-screen ID MS   runs frames until screen ID is current; fails (status 3) after MS ms
//   expect-screen ID     fails (status 3) unless screen ID is current
//
// They read the registry from the script's thread while the frame thread waits for more time
// (lockstep), so nothing changes under them.
#include <functional>

#include <nlohmann/json.hpp>

class CScriptDriver;

void AddSceneCommands(CScriptDriver& driver);

// {"tick", "screen" (id or null), "stack" (ids, bottom first), "elements" (the current screen's,
// in list order: class, x, y, z, width, height, visible, enabled, command, text, value)}, plus
// whatever the extension adds.
nlohmann::ordered_json DumpScene();
// Lets a later part of the game add its own section (e.g. "game") to every dump.
void SetDumpExtension(std::function<void(nlohmann::ordered_json&)> extension);
