// The options screen played through the built game: headless scripts open it from the main
// menu, work its controls, leave it, and the store and later runs show what was kept.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "core/RegistryStore.h"
#include "platform/store/Store.h"
#include "support/HeadlessGame.h"
#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::ProcessResult;
using testsupport::ReadDump;

using testsupport::GameStorePath;
using testsupport::PlayScript;

namespace {
const std::string kToOptions = "until-screen 1 5000\ntap 162 144\nuntil-screen 5 1000\nwait 100\n";
const std::string kLeave = "tap 28 47\nuntil-screen 1 1000\nwait 100\n";
const std::string kSound = "tap 240 101\nwait 50\n";
const std::string kMusic = "tap 215 139\nwait 50\n";
const std::string kHiding = "tap 205 168\nwait 50\n";

struct Stored {
    uint32_t soundOn, volume, music, burst, hiding;
    bool operator==(const Stored&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Stored& s)
{
    return out << "{" << s.soundOn << ", " << s.volume << ", " << s.music << ", " << s.burst << ", " << s.hiding << "}";
}



Stored ReadStore(const CTempDir& dir)
{
    std::string message;
    Stored s{9, 999, 9, 9, 9};
    EXPECT_TRUE(platform::OpenStore(GameStorePath(dir), message)) << message;
    RegistryKey key;
    OpenAppKey(key);
    ReadDword(key, u"MUSIC_ONOFF", s.soundOn);
    ReadDword(key, u"SOUND_VOLUME", s.volume);
    ReadDword(key, u"BACK_MUSIC", s.music);
    ReadDword(key, u"BURST_BALLS", s.burst);
    ReadDword(key, u"HIDING_BALLS", s.hiding);
    platform::CloseStore();
    return s;
}

// What the options screen shows in a dump: the four switches by their places, and the slider.
Stored Shown(const nlohmann::json& dump)
{
    Stored s{9, 999, 9, 9, 9};
    for (const auto& e : dump["elements"]) {
        const int x = e["x"], y = e["y"];
        if (e["class"] == "CSlider") s.volume = static_cast<uint32_t>(std::lround(e["value"].get<double>() * 100));
        if (e["class"] != "CToggleImage") continue;
        const uint32_t v = e["value"];
        if (x == 235 && y == 96) s.soundOn = v;
        if (x == 210 && y == 134) s.music = v;
        if (x == 200 && y == 163) s.hiding = v;
        if (x == 200 && y == 186) s.burst = v;
    }
    return s;
}

nlohmann::json Dump(const CTempDir& dir, const std::string& script)
{
    const std::string file = dir.File("dump.json");
    const ProcessResult r = PlayScript(dir, script + "dump " + file + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadDump(file);
}
}  // namespace

TEST(OptionsFlow, UntouchedOptionsStoreTheStartUpDefaultsAgain)
{
    CTempDir dir;
    EXPECT_EQ(Shown(Dump(dir, kToOptions)), (Stored{1, 50, 1, 1, 0}));
    const ProcessResult r = PlayScript(dir, kToOptions + kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadStore(dir), (Stored{1, 50, 1, 1, 0}));
}

TEST(OptionsFlow, EveryControlChangedSurvivesARestart)
{
    CTempDir dir;
    // Sound off (which also takes the music off), then music on again with sound off, the volume
    // tapped at 7/41 of its travel, hiding on (burst goes off).
    const std::string changes = kSound + kMusic + "tap 130 101\nwait 50\n" + kHiding;
    // Shown before leaving; a run of its own, as the end of a script stores the options too.
    CTempDir shownDir;
    EXPECT_EQ(Shown(Dump(shownDir, kToOptions + changes)), (Stored{0, 17, 1, 0, 1}));
    const ProcessResult r = PlayScript(dir, kToOptions + changes + kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadStore(dir), (Stored{0, 17, 1, 0, 1}));

    // A new run on the same store shows them.
    EXPECT_EQ(Shown(Dump(dir, kToOptions)), (Stored{0, 17, 1, 0, 1}));
}

TEST(OptionsFlow, ClosingTheWindowOnTheOptionsKeepsWhatWasSet)
{
    CTempDir dir;
    const ProcessResult r = PlayScript(dir, kToOptions + kSound + kHiding + "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadStore(dir), (Stored{0, 50, 0, 0, 1}));
}

TEST(OptionsFlow, DraggingTheVolumeToZeroStoresSilence)
{
    CTempDir dir;
    const std::string drag = "down 143 101\nmove 60 101\nmove 0 101\nup 0 101\nwait 50\n";
    CTempDir shownDir;
    EXPECT_EQ(Shown(Dump(shownDir, kToOptions + drag)), (Stored{0, 0, 0, 1, 0}));
    const ProcessResult r = PlayScript(dir, kToOptions + drag + kLeave);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadStore(dir), (Stored{0, 0, 0, 1, 0}));
}
