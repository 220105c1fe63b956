// The installed game as a packager ships it: `cmake --install` into a temporary prefix lays out
// the program, its resources, the menu entry, the metainfo, the manual pages, the icons and the
// documentation; the distributions' validators accept the tree; the prefix, moved elsewhere,
// still runs and reads the moved resources, not the source tree's; a program without its
// resources says so and stops.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/Process.h"

namespace fs = std::filesystem;
using testsupport::CTempDir;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::RunProcess;

namespace {
using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr LoadRgb(const std::string& path)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* rgb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    return SurfacePtr(rgb, SDL_FreeSurface);
}

// Sum over all pixels of the channel differences; the pictures must have the same size.
uint64_t Distance(const SDL_Surface& a, const SDL_Surface& b)
{
    uint64_t sum = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const uint32_t p = static_cast<const uint32_t*>(a.pixels)[y * a.pitch / 4 + x];
            const uint32_t q = static_cast<const uint32_t*>(b.pixels)[y * b.pitch / 4 + x];
            for (int shift = 0; shift < 24; shift += 8)
                sum += static_cast<uint64_t>(std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    return sum;
}

class Install : public testing::Test {
protected:
    void SetUp() override
    {
        const ProcessResult r =
            RunProcess({QUILLO_CMAKE, "--install", QUILLO_BUILD_DIR, "--prefix", dir_.File("stage")});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    fs::path Stage() const { return dir_.File("stage"); }

    CTempDir dir_;
};
}  // namespace

TEST_F(Install, LaysOutWhatAPackageShips)
{
    const fs::path share = Stage() / "share";
    const fs::path expected[] = {
        Stage() / "bin/quillo",
        share / "applications/org.quillo.quillo.desktop",
        share / "metainfo/org.quillo.quillo.metainfo.xml",
        share / "man/man6/quillo.6",
        share / "icons/hicolor/16x16/apps/quillo.png",
        share / "icons/hicolor/32x32/apps/quillo.png",
        share / "icons/hicolor/48x48/apps/quillo.png",
        share / "icons/hicolor/64x64/apps/quillo.png",
        share / "icons/hicolor/128x128/apps/quillo.png",
        share / "icons/hicolor/256x256/apps/quillo.png",
        share / "icons/hicolor/scalable/apps/quillo.svg",
        share / "quillo/resources/pictures/144.jpg",
        share / "quillo/resources/sounds/124.wav",
        share / "quillo/resources/music/150.mod",
        share / "quillo/resources/icons/quillo-64.png",
        share / "doc/quillo/README.md",
        share / "doc/quillo/NEWS",
        share / "doc/quillo/copyright",
    };
    for (const fs::path& path : expected) EXPECT_TRUE(fs::is_regular_file(path)) << path;
    // What the game does not read stays out of its folder.
    for (const char* left : {"strings", "README.md", "icons/quillo-256.png", "icons/quillo.svg"})
        EXPECT_FALSE(fs::exists(share / "quillo/resources" / left)) << left;
}

// Each icon is the size its folder says, and its corners are see-through.
TEST_F(Install, IconsHaveTheirSizesAndATransparentGround)
{
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string dim = std::to_string(size);
        const fs::path path = Stage() / "share/icons/hicolor" / (dim + "x" + dim) / "apps/quillo.png";
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr) << path << ": " << IMG_GetError();
        SDL_Surface* icon = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->w, size);
        EXPECT_EQ(icon->h, size);
        const auto alpha = [&](int x, int y) { return static_cast<uint32_t*>(icon->pixels)[y * icon->pitch / 4 + x] >> 24; };
        EXPECT_EQ(alpha(0, 0), 0u) << size;
        EXPECT_EQ(alpha(size - 1, 0), 0u) << size;
        EXPECT_EQ(alpha(size * 29 / 100, size * 29 / 100), 255u) << size << ": a ball's centre is opaque";
        SDL_FreeSurface(icon);
    }
}

TEST_F(Install, AMovedPrefixRunsOnItsOwnResources)
{
    const fs::path moved = dir_.File("moved/elsewhere");
    fs::create_directories(moved.parent_path());
    fs::rename(Stage(), moved);
    // Marks the moved copy: its menu background becomes the sub-screens' one.
    const fs::path pictures = moved / "share/quillo/resources/pictures";
    fs::copy_file(pictures / "145.jpg", pictures / "144.jpg", fs::copy_options::overwrite_existing);

    const std::string shot = dir_.File("menu.png");
    ProcessOptions o;
    o.setEnv = {"HOME=" + dir_.Path(), "XDG_DATA_HOME=" + dir_.File("xdg"), "SDL_AUDIODRIVER=dummy"};
    o.unsetEnv = {"QUILLO_RESOURCES"};
    o.input = "until-screen 1 6000\nshot " + shot + "\nquit\n";
    const ProcessResult r = RunProcess({(moved / "bin/quillo").string(), "--headless", "--store",
                                        dir_.File("registry.sqlite"), "--script", "-"},
                                       o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\nok\nok\n");

    const SurfacePtr seen = LoadRgb(shot);
    const SurfacePtr marked = LoadRgb((pictures / "145.jpg").string());
    const SurfacePtr original = LoadRgb(std::string(QUILLO_SOURCE_RESOURCES) + "/pictures/144.jpg");
    ASSERT_TRUE(seen && marked && original);
    EXPECT_LT(Distance(*seen, *marked), Distance(*seen, *original))
        << "the moved program showed the source tree's menu, not its own";
}

// As a distribution builds its package: DESTDIR and the /usr prefix, the layout the AppStream
// tools read. Taking the menu entry away must fail it, so the pass means the tree was read.
TEST(InstallTree, PassesTheAppStreamValidatorOfTheWholeTree)
{
    CTempDir dir;
    ProcessOptions o;
    o.setEnv = {"DESTDIR=" + dir.File("root")};
    const ProcessResult install = RunProcess({QUILLO_CMAKE, "--install", QUILLO_BUILD_DIR, "--prefix", "/usr"}, o);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    const std::vector<std::string> validate = {"appstreamcli", "validate-tree", "--no-net", "--pedantic", dir.File("root")};
    const ProcessResult good = RunProcess(validate);
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    EXPECT_EQ(good.out.find("W:"), std::string::npos) << good.out;
    EXPECT_EQ(good.out.find("I:"), std::string::npos) << good.out;

    const fs::path desktop = dir.File("root/usr/share/applications/org.quillo.quillo.desktop");
    const ProcessResult entry = RunProcess({"desktop-file-validate", desktop.string()});
    EXPECT_EQ(entry.status, 0) << entry.out << entry.err;
    EXPECT_EQ(entry.out + entry.err, "");
    fs::remove(desktop);
    EXPECT_NE(RunProcess(validate).status, 0) << "the validator did not look at the installed metainfo";
}

TEST_F(Install, EveryManualPageRendersWithoutWarnings)
{
    std::vector<fs::path> pages;
    for (const auto& entry : fs::recursive_directory_iterator(Stage() / "share/man"))
        if (entry.is_regular_file()) pages.push_back(entry.path());
    ASSERT_FALSE(pages.empty());
    for (const fs::path& page : pages) {
        SCOPED_TRACE(page.string());
        ProcessOptions o;
        o.setEnv = {"MANWIDTH=80"};
        const ProcessResult r = RunProcess({"man", "--warnings", "-l", page.string()}, o);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out, "");
    }
}

// Neither a copy of the program nor an installation that lost its resources falls back on
// the source tree the program was built from: both say what is missing and stop with 1.
TEST_F(Install, AProgramWithoutItsResourcesSaysSoAndStops)
{
    if (fs::exists(QUILLO_INSTALLED_RESOURCES)) GTEST_SKIP() << "an installed copy exists at " << QUILLO_INSTALLED_RESOURCES;
    const fs::path copied = dir_.File("copied/quillo");
    fs::create_directories(copied.parent_path());
    fs::copy_file(QUILLO_BINARY, copied);
    fs::permissions(copied, fs::perms::owner_all, fs::perm_options::replace);
    fs::remove_all(Stage() / "share/quillo/resources");

    for (const fs::path& program : {copied, Stage() / "bin/quillo"}) {
        SCOPED_TRACE(program.string());
        ProcessOptions o;
        o.setEnv = {"HOME=" + dir_.Path(), "XDG_DATA_HOME=" + dir_.File("xdg"), "SDL_AUDIODRIVER=dummy"};
        o.unsetEnv = {"QUILLO_RESOURCES"};
        o.input = "until-screen 1 6000\nquit\n";
        const ProcessResult r = RunProcess({program.string(), "--headless", "--store", dir_.File("registry.sqlite"),
                                            "--script", "-"},
                                           o);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.err.find("no resource folder found"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// What the program's code and data hold, debug information aside, names neither the source
// tree nor the build tree: nothing a distribution ships may point back at where it was built.
TEST(InstalledProgram, CarriesNoPathOfTheTreesItWasBuiltIn)
{
    CTempDir dir;
    const std::string stripped = dir.File("quillo");
    const ProcessResult strip = RunProcess({"objcopy", "--strip-debug", QUILLO_BINARY, stripped});
    ASSERT_EQ(strip.status, 0) << strip.err;
    const std::string bytes = testsupport::ReadTextFile(stripped);
    ASSERT_GT(bytes.size(), 100000u);
    for (const char* tree : {QUILLO_SOURCE_DIR, QUILLO_BUILD_DIR})
        EXPECT_EQ(bytes.find(tree), std::string::npos) << tree;
}
