// What the service really plays: SDL's disk driver writes the mixed output to a file, which the
// tests read back. The driver is paced at 1 ms per buffer, so a second of sound takes a small
// fraction of a second; positions in the output are counted in mixed bytes, not in time.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "sound/MusicModule.h"
#include "sound/SoundEffect.h"
#include "sound/SoundFixtures.h"
#include "sound/SoundService.h"

using namespace soundtest;

namespace {

constexpr int kMusicId = 150;
constexpr int kEffectId = 124;
constexpr int kEffectMs = 300;

// The output of one open-play-close run, as interleaved 16-bit stereo frames.
class CDiskOutput {
public:
    explicit CDiskOutput(const std::string& file) : file_(file) {}

    // Opens the service and starts counting every mixed buffer.
    bool Open()
    {
        OpenSound();
        if (!SoundIsOpen()) return false;
        Uint16 format = 0;
        Mix_QuerySpec(&rate_, &format, &channels_);
        if (format != AUDIO_S16SYS || channels_ != 2) return false;
        Mix_SetPostMix(&CDiskOutput::Count, this);
        return true;
    }

    // Frames mixed so far: the effect or module started now is heard from here on.
    size_t MixedFrames()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return mixedBytes_ / FrameBytes();
    }

    // Blocks until at least `frames` frames have been mixed. The bound only turns a stalled
    // driver into a failure instead of a hang.
    bool WaitUntilMixed(size_t frames)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return mixed_.wait_for(lock, std::chrono::seconds(20),
                               [&] { return mixedBytes_ / FrameBytes() >= frames; });
    }

    // Closes the service and reads back what the driver wrote, left and right mixed.
    std::vector<int16_t> Close()
    {
        Mix_SetPostMix(nullptr, nullptr);
        CloseSound();
        std::ifstream in(file_, std::ios::binary);
        const std::vector<char> raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::vector<int16_t> frames(raw.size() / FrameBytes());
        for (size_t i = 0; i < frames.size(); ++i) {
            int16_t lr[2];
            std::memcpy(lr, raw.data() + i * FrameBytes(), sizeof lr);
            frames[i] = static_cast<int16_t>((lr[0] + lr[1]) / 2);
        }
        return frames;
    }

    size_t Frames(int ms) const { return static_cast<size_t>(rate_) * ms / 1000; }

private:
    static void SDLCALL Count(void* self, Uint8*, int len)
    {
        auto* out = static_cast<CDiskOutput*>(self);
        {
            std::lock_guard<std::mutex> lock(out->mutex_);
            out->mixedBytes_ += static_cast<size_t>(len);
        }
        out->mixed_.notify_all();
    }
    size_t FrameBytes() const { return 2 * sizeof(int16_t); }

    std::string file_;
    int rate_ = 0;
    int channels_ = 0;
    std::mutex mutex_;
    std::condition_variable mixed_;
    size_t mixedBytes_ = 0;
};

double Rms(const std::vector<int16_t>& s, size_t from, size_t to)
{
    to = std::min(to, s.size());
    if (from >= to) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

int Peak(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

class HeardSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
        if (effect_) effect_->Release(true);
        if (music_) music_->Release(true);
        CloseSound();
    }

    // Waits until `ms` more milliseconds have been mixed after `from`.
    void MixOn(size_t from, int ms) { ASSERT_TRUE(output_.WaitUntilMixed(from + output_.Frames(ms))); }

    CTempResources resources_;
    std::string file_ = resources_.Dir() + "/out.raw";
    CAudioDriver driver_{"disk", file_};
    CDiskOutput output_{file_};
    CSoundEffect* effect_ = nullptr;
    CMusicModule* music_ = nullptr;
};

}  // namespace

TEST_F(HeardSoundTest, NothingPlayingIsSilentAndAnEffectIsABurst)
{
    MixOn(0, 200);
    const size_t start = output_.MixedFrames();
    PlayEffect(effect_, false);
    MixOn(start, kEffectMs + 400);
    const std::vector<int16_t> out = output_.Close();

    const size_t burstEnd = start + output_.Frames(kEffectMs + 100);
    EXPECT_EQ(Peak(out, 0, start), 0) << "silence before the effect";
    EXPECT_GT(Rms(out, start, burstEnd), 2000) << "the effect";
    EXPECT_EQ(Peak(out, burstEnd, start + output_.Frames(kEffectMs + 400)), 0) << "silence after it";
}

TEST_F(HeardSoundTest, MusicIsHeardAndAnEffectAddsABurstOverIt)
{
    PlayMusic(music_, true);
    MixOn(0, 500);
    const size_t start = output_.MixedFrames();
    PlayEffect(effect_, false);
    MixOn(start, kEffectMs + 500);
    const std::vector<int16_t> out = output_.Close();

    // Skip the first buffers: the module may start a buffer late.
    const double music = Rms(out, output_.Frames(100), start);
    // The effect starts at the next buffer after the call (under 50 ms).
    const double withEffect = Rms(out, start + output_.Frames(60), start + output_.Frames(kEffectMs));
    const double after = Rms(out, start + output_.Frames(kEffectMs + 100), start + output_.Frames(kEffectMs + 500));
    EXPECT_GT(music, 300) << "the module plays";
    EXPECT_GT(withEffect, 1.5 * music) << "the effect adds to the music";
    EXPECT_GT(after, 0.7 * music) << "the music goes on after the effect";
    EXPECT_LT(after, 1.3 * music) << "and the burst is over";
}

TEST_F(HeardSoundTest, VolumeZeroSilencesMusicAndEffectsUntilRaised)
{
    SetVolume(0);
    PlayMusic(music_, true);
    PlayEffect(effect_, false);
    MixOn(0, 500);
    const size_t raised = output_.MixedFrames();
    SetVolume(255);
    MixOn(raised, 500);
    const std::vector<int16_t> out = output_.Close();

    EXPECT_EQ(Peak(out, 0, raised), 0) << "volume 0";
    EXPECT_GT(Rms(out, raised + output_.Frames(100), raised + output_.Frames(500)), 300) << "volume 255";
}

TEST_F(HeardSoundTest, HalfVolumeIsHalfAsLoud)
{
    PlayMusic(music_, true);
    MixOn(0, 400);
    const size_t half = output_.MixedFrames();
    SetVolume(static_cast<int>(50 * 2.55f));
    MixOn(half, 400);
    const std::vector<int16_t> out = output_.Close();

    const double full = Rms(out, output_.Frames(100), half);
    const double halved = Rms(out, half + output_.Frames(100), half + output_.Frames(400));
    EXPECT_NEAR(halved / full, 127.0 / 255, 0.05);
}
