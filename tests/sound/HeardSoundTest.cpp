// What the service really plays: SDL's disk driver writes the mixed output to a file, and the
// tests take every buffer as the driver receives it. The driver is paced at 1 ms per buffer, so a
// second of sound takes a small fraction of a second.
//
// Each test is a script of steps run inside the mixer's output observer, between two buffers:
// that pins every play and volume change to a known frame of the output, however the threads
// are scheduled (SDL's audio lock is recursive, so the service may be called there).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "sound/MusicModule.h"
#include "sound/SoundEffect.h"
#include "support/SoundFixtures.h"
#include "sound/SoundService.h"

using namespace soundtest;

namespace {

constexpr int kMusicId = 150;
constexpr int kEffectId = 124;
constexpr int kEffectMs = 300;

struct Step {
    int afterMs;  // of output after the previous step (the first: after the script starts)
    std::function<void()> action;
};

// The output of one open-play-close run on the disk driver, as 16-bit frames with left and
// right averaged, and each side by itself.
class CDiskOutput {
public:

    // Every open starts a fresh recording.
    bool Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            mixedFrames_ = 0;
            heard_.clear();
            left_.clear();
            right_.clear();
        }
        OpenSound();
        if (!SoundIsOpen()) return false;
        int channels = 0;
        if (!audio::Current().OutputFormat(rate_, channels) || channels != 2) return false;
        audio::Current().ObserveOutput(&CDiskOutput::AfterBuffer, this);
        return true;
    }

    // Runs the steps and waits for the last one; answers the output frame from which each
    // step is heard. The wait's bound only turns a stalled driver into a failure.
    std::vector<size_t> Play(std::vector<Step> steps)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        steps_ = std::move(steps);
        ranAt_.clear();
        nextDue_ = mixedFrames_ + Frames(steps_.empty() ? 0 : steps_[0].afterMs);
        const bool done = finished_.wait_for(lock, std::chrono::seconds(120),
                                             [&] { return ranAt_.size() == steps_.size(); });
        EXPECT_TRUE(done) << "the audio driver stalled";
        return ranAt_;
    }

    // Closes the service and answers every buffer mixed while counting, as the driver received
    // it. Taken from the buffers themselves rather than read back from the driver's file: when the
    // device closes between mixing a buffer and writing it, the file lacks that last buffer, and
    // lining the file's end up with the count would shift every position by one buffer.
    std::vector<int16_t> Close()
    {
        CloseSound();
        audio::Current().ObserveOutput(nullptr, nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }

    size_t Frames(int ms) const { return static_cast<size_t>(rate_) * ms / 1000; }
    int Rate() const { return rate_; }
    // Each side as mixed, valid after Close.
    const std::vector<int16_t>& Left() const { return left_; }
    const std::vector<int16_t>& Right() const { return right_; }

private:
    static void AfterBuffer(void* self, uint8_t* stream, int len)
    {
        static_cast<CDiskOutput*>(self)->Advance(stream, static_cast<size_t>(len) / (2 * sizeof(int16_t)));
    }

    void Advance(const uint8_t* stream, size_t frames)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = 0; i < frames; ++i) {
            int16_t lr[2];
            std::memcpy(lr, stream + i * sizeof lr, sizeof lr);
            heard_.push_back(static_cast<int16_t>((lr[0] + lr[1]) / 2));
            left_.push_back(lr[0]);
            right_.push_back(lr[1]);
        }
        mixedFrames_ += frames;
        while (ranAt_.size() < steps_.size() && mixedFrames_ >= nextDue_) {
            steps_[ranAt_.size()].action();
            ranAt_.push_back(mixedFrames_);
            if (ranAt_.size() < steps_.size()) nextDue_ = mixedFrames_ + Frames(steps_[ranAt_.size()].afterMs);
        }
        if (ranAt_.size() == steps_.size()) finished_.notify_all();
    }

    int rate_ = 0;
    std::mutex mutex_;
    std::condition_variable finished_;
    size_t mixedFrames_ = 0;
    std::vector<Step> steps_;
    std::vector<size_t> ranAt_;
    size_t nextDue_ = 0;
    std::vector<int16_t> heard_;  // left and right averaged
    std::vector<int16_t> left_, right_;
};

class HeardSoundTest : public ::testing::Test {
protected:
    // The disk driver's wait after each buffer, in ms.
    virtual int DiskDelayMs() const { return 1; }

    void SetUp() override
    {
        driver_ = std::make_unique<CAudioDriver>("disk", file_, DiskDelayMs());
        resources_.AddEffect(kEffectId, SineWave(1000, kEffectMs, 12000));
        resources_.AddModule(kMusicId, TinyModule("menu tune"));
        ASSERT_TRUE(output_.Open()) << SDL_GetError();
        effect_ = new CSoundEffect(kEffectId, u"WAVE");
        music_ = new CMusicModule(kMusicId, u"PTMOD");
        effect_->AddRef();
        music_->AddRef();
        ASSERT_NE(effect_->Sample(), nullptr) << SDL_GetError();
        ASSERT_NE(music_->Module(), nullptr) << SDL_GetError();
    }
    void TearDown() override
    {
        CloseSound();
        if (effect_) effect_->Release(true);
        if (music_) music_->Release(true);
    }

    size_t Ms(int ms) const { return output_.Frames(ms); }

    CTempResources resources_;
    std::string file_ = resources_.Dir() + "/out.raw";
    std::unique_ptr<CAudioDriver> driver_;
    CDiskOutput output_;
    CSoundEffect* effect_ = nullptr;
    CMusicModule* music_ = nullptr;
};

}  // namespace

TEST_F(HeardSoundTest, NothingPlayingIsSilentAndAnEffectIsABurst)
{
    const auto at = output_.Play({
        {200, [&] { PlayEffect(effect_, false); }},
        {kEffectMs + 300, [] {}},
    });
    const std::vector<int16_t> out = output_.Close();
    const size_t effect = at[0], end = at[1];

    EXPECT_EQ(Peak(out, 0, effect), 0) << "silence before the effect";
    EXPECT_GT(Rms(out, effect, effect + Ms(kEffectMs - 20)), 4000) << "the effect";
    EXPECT_EQ(Peak(out, effect + Ms(kEffectMs + 20), end), 0) << "silence after it";
}

TEST_F(HeardSoundTest, MusicIsHeardAndAnEffectAddsABurstOverIt)
{
    const auto at = output_.Play({
        {0, [&] { PlayMusic(music_, true); }},
        {500, [&] { PlayEffect(effect_, false); }},
        {kEffectMs + 400, [] {}},
    });
    const std::vector<int16_t> out = output_.Close();
    const size_t music = at[0], effect = at[1], end = at[2];

    EXPECT_EQ(Peak(out, 0, music), 0) << "silence before the music";
    const double musicAlone = Rms(out, music + Ms(20), effect);
    const double withEffect = Rms(out, effect, effect + Ms(kEffectMs - 20));
    const double after = Rms(out, effect + Ms(kEffectMs + 20), end);
    EXPECT_GT(musicAlone, 1000) << "the module plays";
    // Uncorrelated signals add as powers: the sine's RMS is its amplitude over the root of two.
    const double sine = 12000 / std::sqrt(2.0);
    EXPECT_NEAR(withEffect, std::sqrt(musicAlone * musicAlone + sine * sine), 0.05 * withEffect)
        << "the effect adds to the music";
    EXPECT_NEAR(after / musicAlone, 1.0, 0.1) << "the music goes on alone after the burst";
}

// The 8000 Hz effects reach the 48 kHz output at their own level and without the images of a
// crude resampler: a 1 kHz tone leaves next to nothing above 4 kHz (holding or linearly
// interpolating the samples puts a few per cent of its energy at 7 and 9 kHz).
TEST_F(HeardSoundTest, EffectsAreResampledCleanlyToTheOutputRate)
{
    const auto at = output_.Play({
        {0, [&] { PlayEffect(effect_, false); }},
        {kEffectMs + 100, [] {}},
    });
    const std::vector<int16_t> out = output_.Close();
    ASSERT_EQ(output_.Rate(), 48000);
    // Away from the tone's abrupt start and end, which are broadband by themselves.
    const size_t from = at[0] + Ms(40), to = at[0] + Ms(kEffectMs - 40);
    EXPECT_NEAR(Rms(out, from, to), 12000 / std::sqrt(2.0), 0.02 * 12000) << "played at its own level";
    EXPECT_LT(ShareAbove(out, from, to, output_.Rate(), 4000), 1e-4);
}

TEST_F(HeardSoundTest, VolumeZeroSilencesMusicAndEffectsUntilRaised)
{
    const auto at = output_.Play({
        {0, [&] {
             SetVolume(0);
             PlayMusic(music_, true);
             PlayEffect(effect_, false);
         }},
        {500, [] { SetVolume(255); }},
        {500, [] {}},
    });
    const std::vector<int16_t> out = output_.Close();
    const size_t raised = at[1], end = at[2];

    EXPECT_EQ(Peak(out, 0, raised), 0) << "volume 0";
    EXPECT_GT(Rms(out, raised + Ms(20), end), 1000) << "volume 255";
}

TEST_F(HeardSoundTest, HalfVolumeIsHalfAsLoud)
{
    const auto at = output_.Play({
        {0, [&] { PlayMusic(music_, true); }},
        {400, [] { SetVolume(static_cast<int>(50 * 2.55f)); }},
        {400, [] {}},
    });
    const std::vector<int16_t> out = output_.Close();
    const size_t music = at[0], halved = at[1], end = at[2];

    // The module picks up a new volume at its next tick (20 ms at its tempo).
    const double full = Rms(out, music + Ms(20), halved);
    const double half = Rms(out, halved + Ms(50), end);
    EXPECT_NEAR(half / full, 127.0 / 255, 0.03);
}

// Loops and loudness of the shipped tunes

namespace {
Bytes ShippedFile(const std::string& relative)
{
    std::ifstream in(std::string(QUILLO_SOURCE_RESOURCES) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of a mono 16-bit WAVE file with its data chunk straight after a 16-byte "fmt ".
std::vector<int16_t> WaveSamples(const Bytes& wave)
{
    std::vector<int16_t> samples;
    for (size_t at = 44; at + 1 < wave.size(); at += 2)
        samples.push_back(static_cast<int16_t>(wave[at] | wave[at + 1] << 8));
    return samples;
}

// The longest run of 5 ms windows in [from, to) whose RMS is below -60 dBFS, in windows.
int LongestQuietRun(const std::vector<int16_t>& out, size_t from, size_t to, size_t window)
{
    int run = 0, longest = 0;
    for (size_t at = from; at + window <= to; at += window) {
        run = Rms(out, at, at + window) < 33 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}
}  // namespace

// A tune starts over at once: across its loop point no stretch of 10 ms or more is silent. The
// tiny module holds one note for its whole pattern (7.68 s), so any gap shows.
TEST_F(HeardSoundTest, ATuneLoopsWithoutAHole)
{
    const auto at = output_.Play({
        {0, [&] { PlayMusic(music_, true); }},
        {9000, [] { StopMusic(); }},
    });
    const std::vector<int16_t> out = output_.Close();
    EXPECT_LE(LongestQuietRun(out, at[0] + Ms(20), at[1], Ms(5)), 1);
}

// At full volume the click plays at its file's own level and the tunes sit at its loudness,
// within 3 dB; each tune's two sides carry about the same energy (within 2 dB) without being
// one mono signal.
TEST_F(HeardSoundTest, TunesAreAboutAsLoudAsTheEffectsAndBalanced)
{
    resources_.AddEffect(1124, ShippedFile("sounds/124.wav"));
    resources_.AddModule(1150, ShippedFile("music/150.mod"));
    resources_.AddModule(1149, ShippedFile("music/149.mod"));
    auto* click = new CSoundEffect(1124, u"WAVE");
    auto* menu = new CMusicModule(1150, u"PTMOD");
    auto* game = new CMusicModule(1149, u"PTMOD");
    for (CRefObject* o : std::initializer_list<CRefObject*>{click, menu, game}) o->AddRef();
    const auto at = output_.Play({
        {0, [&] { PlayEffect(click, false); }},
        {100, [&] { PlayMusic(menu, true); }},
        {10000, [&] {
             StopMusic();
             PlayMusic(game, true);
         }},
        {10000, [] { StopMusic(); }},
    });
    const std::vector<int16_t> out = output_.Close();
    // The click lasts 40 ms; its RMS over its own length, against the file's.
    const double clickRms = Rms(out, at[0], at[0] + Ms(40));
    EXPECT_NEAR(Dbfs(clickRms), Dbfs(Rms(WaveSamples(ShippedFile("sounds/124.wav")), 0, 320)), 0.5);
    const auto db = [&](double rms) { return 20 * std::log10(rms / clickRms); };
    struct Tune {
        const char* name;
        size_t from, to;
    };
    for (const Tune& t : {Tune{"menu", at[1], at[2]}, Tune{"game", at[2], at[3]}}) {
        SCOPED_TRACE(t.name);
        EXPECT_NEAR(db(Rms(out, t.from, t.to)), 0, 3) << "against the click";
        const double left = Rms(output_.Left(), t.from, t.to), right = Rms(output_.Right(), t.from, t.to);
        EXPECT_NEAR(20 * std::log10(left / right), 0, 2) << "left against right";
        std::vector<int16_t> side;
        for (size_t i = t.from; i < t.to; ++i)
            side.push_back(static_cast<int16_t>((output_.Left()[i] - output_.Right()[i]) / 2));
        EXPECT_GT(Rms(side, 0, side.size()), 0.05 * Rms(out, t.from, t.to)) << "some width";
    }
    for (CRefObject* o : std::initializer_list<CRefObject*>{click, menu, game}) o->Release(true);
}

// The shipped tunes, each played once through its loop point, rendered as fast as the mixer
// goes (about four and a half minutes of sound).
namespace {
class HeardTunesTest : public HeardSoundTest {
protected:
    int DiskDelayMs() const override { return 0; }
};

struct ShippedTune {
    int id;
    const char* name;
};
const ShippedTune kShippedTunes[] = {{150, "menu"}, {149, "game"}};

// The first frame at or after `from` that is not silent; `to` when there is none.
size_t FirstSound(const std::vector<int16_t>& s, size_t from, size_t to)
{
    while (from < to && from < s.size() && s[from] == 0) ++from;
    return from;
}
}  // namespace

// At 48 kHz, over each tune's first minute: at least 2 % of the energy above 4 kHz, the two
// sides within 2 dB of each other yet not one mono signal. From the first note through the loop
// point no 10 ms window falls below -60 dBFS, nothing reaches full scale, and the second after
// the loop point is within 3 dB of the second before it.
TEST_F(HeardTunesTest, ShippedTunesAreBrightBalancedAndLoopWithoutADropOrAJump)
{
    std::vector<CMusicModule*> tunes;
    std::vector<double> seconds;
    for (const ShippedTune& t : kShippedTunes) {
        const Bytes module = ShippedFile("music/" + std::to_string(t.id) + ".mod");
        seconds.push_back(ModuleSeconds(module));
        ASSERT_GT(seconds.back(), 60.0) << t.name;
        resources_.AddModule(1000 + t.id, module);
        tunes.push_back(new CMusicModule(static_cast<uint32_t>(1000 + t.id), u"PTMOD"));
        tunes.back()->AddRef();
        ASSERT_NE(tunes.back()->Module(), nullptr) << t.name;
    }
    std::vector<Step> steps;
    for (size_t i = 0; i < tunes.size(); ++i) {
        const int afterMs = i == 0 ? 0 : static_cast<int>(seconds[i - 1] * 1000) + 3000;
        steps.push_back({afterMs, [&, i] {
                             StopMusic();
                             PlayMusic(tunes[i], true);
                         }});
    }
    steps.push_back({static_cast<int>(seconds.back() * 1000) + 3000, [] { StopMusic(); }});
    const auto at = output_.Play(steps);
    const std::vector<int16_t> out = output_.Close();
    ASSERT_EQ(output_.Rate(), 48000);
    const std::vector<int16_t>& left = output_.Left();
    const std::vector<int16_t>& right = output_.Right();

    for (size_t i = 0; i < tunes.size(); ++i) {
        SCOPED_TRACE(kShippedTunes[i].name);
        const size_t start = at[i], end = at[i + 1];
        const size_t first = FirstSound(out, start, end);
        ASSERT_LT(first, start + Ms(100)) << "the tune starts at once";
        const size_t minute = first + Ms(60000);

        EXPECT_GE(ShareAbove(out, first, minute, output_.Rate(), 4000), 0.02) << "energy above 4 kHz";
        EXPECT_NEAR(Dbfs(Rms(left, first, minute)), Dbfs(Rms(right, first, minute)), 2) << "left against right";
        std::vector<int16_t> side;
        for (size_t f = first; f < minute; ++f) side.push_back(static_cast<int16_t>((left[f] - right[f]) / 2));
        EXPECT_GT(Rms(side, 0, side.size()), 0.05 * Rms(out, first, minute)) << "some width";

        EXPECT_EQ(LongestQuietRun(out, first, end, Ms(10)), 0) << "a 10 ms window below -60 dBFS";
        EXPECT_LT(std::max(Peak(left, start, end), Peak(right, start, end)), 32767) << "full scale reached";

        const size_t loop = start + static_cast<size_t>(seconds[i] * output_.Rate());
        ASSERT_LT(loop + Ms(1050), end);
        const double before = Dbfs(Rms(out, loop - Ms(1050), loop - Ms(50)));
        const double after = Dbfs(Rms(out, loop + Ms(50), loop + Ms(1050)));
        EXPECT_NEAR(after, before, 3) << "the level across the loop point";
        tunes[i]->Release(true);
    }
}

// An effect reaches the output over a shipped tune unchanged: the tune with the click played
// over it, less the same tune alone, is the click alone, and nothing outside it.
TEST_F(HeardTunesTest, TheClickIsHeardWholeOverATune)
{
    resources_.AddEffect(1124, ShippedFile("sounds/124.wav"));
    resources_.AddModule(1150, ShippedFile("music/150.mod"));
    constexpr int kClickAtMs = 2000, kEndMs = 600;
    // One recording per run; each run loads its own objects, so the tune starts from the same
    // state every time.
    const auto record = [&](bool music, bool click, std::vector<int16_t>& out) {
        if (!output_.Open()) return false;
        auto* effect = new CSoundEffect(1124, u"WAVE");
        auto* tune = new CMusicModule(1150, u"PTMOD");
        effect->AddRef();
        tune->AddRef();
        const bool loaded = effect->Sample() && tune->Module();
        const auto at = output_.Play({
            {0, [&] {
                 if (music) PlayMusic(tune, true);
             }},
            {kClickAtMs, [&] {
                 if (click) PlayEffect(effect, false);
             }},
            {kEndMs, [] { StopMusic(); }},
        });
        // From the first step on: how long the mixer ran before it differs from run to run.
        const std::vector<int16_t> heard = output_.Close();
        out.assign(heard.begin() + static_cast<long>(std::min(heard.size(), at[0])),
                   heard.begin() + static_cast<long>(std::min(heard.size(), at[2])));
        effect->Release(true);
        tune->Release(true);
        return loaded;
    };
    output_.Close();
    std::vector<int16_t> both, tuneAlone, clickAlone;
    ASSERT_TRUE(record(true, true, both));
    ASSERT_TRUE(record(true, false, tuneAlone));
    ASSERT_TRUE(record(false, true, clickAlone));
    ASSERT_EQ(both.size(), tuneAlone.size());
    ASSERT_EQ(both.size(), clickAlone.size());

    std::vector<int16_t> added(both.size()), error(both.size());
    for (size_t f = 0; f < both.size(); ++f) {
        added[f] = static_cast<int16_t>(both[f] - tuneAlone[f]);
        error[f] = static_cast<int16_t>(added[f] - clickAlone[f]);
    }
    const size_t click = FirstSound(clickAlone, 0, clickAlone.size());
    ASSERT_LT(click, clickAlone.size()) << "the click alone was not heard";
    EXPECT_GT(Rms(tuneAlone, click, click + Ms(40)), 1000) << "the tune plays under the click";
    EXPECT_EQ(Peak(added, 0, click), 0) << "the runs differ before the click";
    EXPECT_NEAR(Dbfs(Rms(added, click, click + Ms(40))), Dbfs(Rms(clickAlone, click, click + Ms(40))), 0.5);
    EXPECT_LT(Rms(error, click, added.size()), 0.02 * Rms(clickAlone, click, click + Ms(40)));
}
