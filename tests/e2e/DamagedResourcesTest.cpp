// The built game started on a copy of its resources with one file damaged or missing: every
// picture, font, sound or module that cannot be loaded is said once with its file and reason,
// and a folder without the main menu's picture ends the start with status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::ReadTextFile;
using testsupport::WriteTextFile;

namespace {

// Runs the game headless on a fresh copy of the shipped resources for each case, after that case's
// damage function has changed the copy. CutTo and Patch read a file whole and write it back
// shortened or with some bytes replaced, while other cases remove or overwrite files directly. The
// damage has to come between the copy and the run. The exit status, the start of standard error
// and its number of lines are then compared with the case's expectations.
void CutTo(const std::string& path, size_t bytes) { WriteTextFile(path, ReadTextFile(path).substr(0, bytes)); }

// Overwrites in place, so the file keeps its length as long as the range lies inside it; a start
// past the end makes replace throw. In a plain WAV header, byte 22 is the low byte of the channel
// count, so writing 2 there turns mono into stereo and leaves the samples alone.
void Patch(const std::string& path, size_t at, const std::string& with)
{
    std::string bytes = ReadTextFile(path);
    bytes.replace(at, with.size(), with);
    WriteTextFile(path, bytes);
}

}  // namespace

TEST(DamagedResources, EachIsSaidOnceAndOnlyAMissingMenuStopsTheStart)
{
    struct Case {
        const char* what;
        const char* file;  // below the resource folder
        // Gets the full path of the copied file, but may change more than that file, as the empty
        // folder case does.
        std::function<void(const std::string& path)> damage;
        // Holds just the beginning of the reason where the rest depends on the shipped file, such
        // as the full size after "3000 of".
        const char* said;  // after "DIR/FILE"
        int status;
    };
    const std::vector<Case> cases = {
        {"the splash logo missing", "pictures/108.gif", [](const std::string& p) { std::filesystem::remove(p); },
         " (No such file or directory)", 0},
        {"a ball picture cut in half", "pictures/109.gif",
         [](const std::string& p) { CutTo(p, ReadTextFile(p).size() / 2); }, " (its GIF data is damaged)", 0},
        {"a heading that is text", "pictures/121.jpg", [](const std::string& p) { WriteTextFile(p, "heading\n"); },
         " (it is not a GIF or JPEG picture)", 0},
        {"a font that is a plain picture", "pictures/123.gif",
         [](const std::string& p) {
             // The target exists already, so without overwrite_existing the copy would throw. The
             // replacement is a readable GIF, which gets past decoding and is refused as a font.
             std::filesystem::copy_file(std::filesystem::path(p).parent_path() / "126.gif", p,
                                        std::filesystem::copy_options::overwrite_existing);
         },
         " (it is not a font strip)", 0},
        {"the click cut short", "sounds/124.wav", [](const std::string& p) { CutTo(p, 500); },
         " (its samples are cut short)", 0},
        {"an effect in stereo", "sounds/151.wav", [](const std::string& p) { Patch(p, 22, std::string("\x02", 1)); },
         " (it is not mono 8- or 16-bit PCM or 4-bit ADPCM)", 0},
        {"the menu music cut short", "music/150.mod", [](const std::string& p) { CutTo(p, 3000); },
         " (it is cut short (3000 of ", 0},
        {"the game music not a module", "music/149.mod", [](const std::string& p) { Patch(p, 1080, "XXXX"); },
         " (it is not a four-channel M.K. module)", 0},
        {"the menu picture missing", "pictures/144.jpg", [](const std::string& p) { std::filesystem::remove(p); },
         " (No such file or directory).", 1},
        {"an empty folder", "pictures/144.jpg",
         [](const std::string& p) {
             // Two steps up from pictures/144.jpg is the resource folder itself. It is recreated
             // empty, so the folder exists and the complaint is still about the menu picture.
             const auto dir = std::filesystem::path(p).parent_path().parent_path();
             std::filesystem::remove_all(dir);
             std::filesystem::create_directory(dir);
         },
         " (No such file or directory).", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        const std::string resources = dir.File("resources");
        // The recursive option brings the subfolders along, and a new copy per case keeps one
        // case's damage out of the next.
        std::filesystem::copy(QUILLO_SOURCE_RESOURCES, resources, std::filesystem::copy_options::recursive);
        const std::string file = resources + "/" + c.file;
        c.damage(file);
        // Staying half a second after screen 1 is reached gives a repeated complaint time to show
        // up in the line count.
        WriteTextFile(dir.File("script.txt"), "until-screen 1 5000\nwait 500\nquit\n");
        testsupport::ProcessOptions o;
        o.setEnv = {"HOME=" + dir.File("home"), "XDG_DATA_HOME=" + dir.File("home"), "SDL_AUDIODRIVER=dummy"};
        const testsupport::ProcessResult r = testsupport::RunProcess(
            {QUILLO_BINARY, "--headless", "--resources", resources, "--store", dir.File("registry.sqlite"), "--script",
             dir.File("script.txt")},
            o);
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::string line = c.status == 0 ? "quillo: cannot load " + file + c.said
                                               : "quillo: The resource folder " + resources +
                                                     " lacks the main menu's picture: " + file + c.said;
        // Compares a prefix because some reasons are open-ended; output shorter than the prefix
        // fails the comparison without throwing.
        EXPECT_EQ(r.err.substr(0, line.size()), line) << r.err;
        // Also catches a second complaint about another file, even in the empty folder case, where
        // every resource is gone.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line, once: " << r.err;
    }
}
