// The sound and network libraries are mapped only when a run uses them: a headless start that
// hears nothing maps neither, one that records its sound maps the mixer, and a run whose
// library is missing or broken still plays, says on stderr which library failed and why, and
// shows the network's own failure message when it tries to synchronise.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "support/GameBot.h"
#include "support/HeadlessGame.h"
#include "support/SyncBot.h"

using testsupport::CGameBot;
using testsupport::CTempDir;
using testsupport::PlayScript;
using testsupport::ProcessResult;

namespace {

const char* const kToMenu = "until-screen 1 5000\nquit\n";

bool Mapped(const std::string& loaderLog, const std::string& soname)
{
    return loaderLog.find("file=" + soname + " ") != std::string::npos;
}

// A folder searched before the system's, where `soname` is an empty file: the loader finds it
// first and refuses it.
std::string BrokenLibraryFolder(const CTempDir& dir, const std::string& soname)
{
    testsupport::WriteTextFile(dir.File(soname), "");
    return "LD_LIBRARY_PATH=" + dir.Path();
}

}  // namespace

TEST(RuntimeLibraries, SoundAndNetworkLibrariesAreMappedOnlyWhenUsed)
{
    struct Case {
        const char* name;
        std::vector<std::string> env;
        bool mixer;
    };
    CTempDir dir;
    const Case cases[] = {
        {"silent headless run", {}, false},
        {"recorded sound", {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir.File("sound.raw"), "SDL_DISKAUDIODELAY=0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = c.env;
        env.push_back("LD_DEBUG=files");
        const ProcessResult r = PlayScript(dir, kToMenu, env);
        ASSERT_EQ(r.status, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
        // The loader's log reaches stderr, so a run that maps nothing at all is no pass.
        ASSERT_TRUE(Mapped(r.err, "libSDL2-2.0.so.0"));
        EXPECT_EQ(Mapped(r.err, QUILLO_MIXER_SONAME), c.mixer);
        EXPECT_EQ(Mapped(r.err, QUILLO_MODPLUG_SONAME), c.mixer);
        EXPECT_FALSE(Mapped(r.err, QUILLO_CURL_SONAME));
    }
}

TEST(RuntimeLibraries, ABrokenSoundLibraryLeavesTheGameSilentAndSaysWhy)
{
    // The mixer itself, and the module renderer it needs.
    for (const char* soname : {QUILLO_MIXER_SONAME, QUILLO_MODPLUG_SONAME}) {
        SCOPED_TRACE(soname);
        CTempDir dir, libraries;
        const ProcessResult r =
            PlayScript(dir, kToMenu,
                       {BrokenLibraryFolder(libraries, soname), "SDL_AUDIODRIVER=disk",
                        "SDL_DISKAUDIOFILE=" + dir.File("sound.raw"), "SDL_DISKAUDIODELAY=0"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("quillo: no sound: " + libraries.File(soname)), std::string::npos) << r.err;
        // Said once, however often the sound is opened.
        EXPECT_EQ(r.err.find("no sound", r.err.find("no sound") + 1), std::string::npos) << r.err;
    }
}

TEST(RuntimeLibraries, ABrokenNetworkLibraryFailsTheConnectionAndSaysWhy)
{
    CTempDir dir, libraries;
    const std::string errors = dir.File("errors.txt");
    {
        std::unique_ptr<CGameBot> bot(new CGameBot(dir, {"--server", "http://127.0.0.1:1/kevor/kvGamePort.jsp"},
                                                   {BrokenLibraryFolder(libraries, QUILLO_CURL_SONAME)}, errors));
        ASSERT_TRUE(testsupport::ToTournaments(*bot)) << bot->Last();
        ASSERT_TRUE(testsupport::FillLoginDialog(*bot, "ann", "pw"));
        nlohmann::json after;
        EXPECT_EQ(testsupport::RunSync(*bot, after),
                  (testsupport::SyncMessages{"Connecting...", "ERROR: Can't open connection!"}));
    }
    const std::string said = testsupport::ReadTextFile(errors);
    EXPECT_NE(said.find("quillo: tournament request connect failed: " + libraries.File(QUILLO_CURL_SONAME)),
              std::string::npos)
        << said;
}
