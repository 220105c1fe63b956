/*
 * Checks how a program settles on its resource folder and how a resource's number and type become
 * a path inside it. The chosen folder is shared by the whole process, so each test saves it first
 * and puts it back at the end. SetResourceDir takes a folder as given, while ChooseResourceDir
 * looks for one and reports whether it found it. The search runs against small folder trees built
 * in a temporary directory, with QUILLO_RESOURCES out of the environment meanwhile.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/sys/ResourceDir.h"
#include "support/Process.h"

namespace fs = std::filesystem;

TEST(ResourceDir, FileOfEachType)
{
    const std::string saved = platform::ResourceDir();
    platform::SetResourceDir("/r");
    struct Case {
        int id;
        const char16_t* type;
        const char* path;
    };
    // The type picks both the subfolder and the extension, so 108 as GIF becomes
    // /r/pictures/108.gif. BMP and a null type give an empty path.
    const Case cases[] = {
        {108, u"GIF", "/r/pictures/108.gif"}, {144, u"JPEG", "/r/pictures/144.jpg"},
        {124, u"WAVE", "/r/sounds/124.wav"},  {150, u"PTMOD", "/r/music/150.mod"},
        {1, u"BMP", ""},                      {1, nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ResourcePath(c.id, c.type), c.path) << c.id;
    platform::SetResourceDir(saved);
}

TEST(ResourceDir, ExplicitChoiceThatDoesNotExistFails)
{
    const std::string saved = platform::ResourceDir();
    // A refused folder must leave the current one in force, hence the comparison with the saved
    // value.
    EXPECT_FALSE(platform::ChooseResourceDir("/nonexistent/quillo-resources"));
    EXPECT_EQ(platform::ResourceDir(), saved);
    EXPECT_TRUE(platform::ChooseResourceDir(QUILLO_SOURCE_RESOURCES));
    EXPECT_EQ(platform::ResourceDir(), QUILLO_SOURCE_RESOURCES);
    platform::SetResourceDir(saved);
}

// A program finds the resources of the prefix it runs from first, and the source tree's only
// through the marker its build tree keeps beside it; a program with neither finds nothing.
TEST(ResourceDir, AProgramFindsItsPrefixOrItsBuildTreeAndNothingElse)
{
    // The skip comes before the environment and the folder are touched, so this way out has
    // nothing to restore.
    if (fs::exists(QUILLO_INSTALLED_RESOURCES)) GTEST_SKIP() << "an installed copy exists at " << QUILLO_INSTALLED_RESOURCES;
    const char* env = std::getenv("QUILLO_RESOURCES");
    // The text is copied because getenv's pointer may no longer be valid after unsetenv.
    const std::optional<std::string> savedEnv = env ? std::optional<std::string>(env) : std::nullopt;
    unsetenv("QUILLO_RESOURCES");
    const std::string saved = platform::ResourceDir();

    struct Case {
        const char* name;
        bool prefix;        // share/quillo/resources beside the program's bin folder
        const char* marker; // the marker's line, nullptr for none
        const char* chosen; // "prefix", "tree" or nullptr for none
    };
    const Case cases[] = {
        {"copied alone", false, nullptr, nullptr},
        {"in its build tree", false, "tree", "tree"},
        {"installed", true, nullptr, "prefix"},
        {"installed beside a marker", true, "tree", "prefix"},
        {"marker naming a missing folder", false, "gone", nullptr},
        {"empty marker", false, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CTempDir dir;
        const fs::path bin = fs::path(dir.Path()) / "bin";
        fs::create_directories(bin);
        // Normalising folds any ".." by text alone, without the disk, so the string can be
        // compared with the result below.
        const fs::path prefixResources = (bin / QUILLO_RESOURCES_FROM_BINARY).lexically_normal();
        if (c.prefix) fs::create_directories(prefixResources);
        const fs::path tree = fs::path(dir.Path()) / "tree";
        fs::create_directories(tree);
        if (c.marker) {
            // "tree" is created above and "gone" never is; an empty marker becomes a file with a
            // bare newline.
            const std::string line = *c.marker ? (fs::path(dir.Path()) / c.marker).string() + "\n" : "\n";
            testsupport::WriteTextFile((bin / platform::kBuildTreeMarker).string(), line);
        }
        // A folder no case can choose, so a failed search shows by leaving it in place.
        platform::SetResourceDir("/before");
        const bool found = platform::ChooseResourceDir("", (bin / "quillo").string());
        EXPECT_EQ(found, c.chosen != nullptr);
        const std::string expected = !c.chosen ? "/before"
                                     : std::string(c.chosen) == "prefix" ? prefixResources.string()
                                                                         : tree.string();
        EXPECT_EQ(platform::ResourceDir(), expected);
    }

    platform::SetResourceDir(saved);
    if (savedEnv) setenv("QUILLO_RESOURCES", savedEnv->c_str(), 1);
}
