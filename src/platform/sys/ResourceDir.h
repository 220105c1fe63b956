#pragma once
// Where the game's pictures, fonts, sounds and music live, and the file of each resource:
// GIF -> pictures/ID.gif, JPEG -> pictures/ID.jpg, WAVE -> sounds/ID.wav, PTMOD -> music/ID.mod.
#include <string>

namespace platform {

// The file a build tree keeps beside the programs it builds, naming the source tree's resources.
// Nothing else tells a program where its sources were: a binary copied out of its build tree or
// installed without its resources finds none and says so.
inline constexpr const char* kBuildTreeMarker = "quillo-source-resources";

// Picks the folder: the --resources value, else $QUILLO_RESOURCES, else share/quillo/resources
// of the prefix the program runs from (found from its own location, so a moved installation
// works), else that of the configured prefix, else the folder that the build-tree marker beside
// the program names. Answers false (and leaves the folder as it was) when none of them exists.
bool ChooseResourceDir(const std::string& commandLineValue);
// The same for a program at `programPath` (the running one's is /proc/self/exe).
bool ChooseResourceDir(const std::string& commandLineValue, const std::string& programPath);
void SetResourceDir(const std::string& dir);
const std::string& ResourceDir();

// The file of resource `id` of `type` (u"GIF", u"JPEG", u"WAVE", u"PTMOD"); empty for an
// unknown type.
std::string ResourcePath(int id, const char16_t* type);

}  // namespace platform
