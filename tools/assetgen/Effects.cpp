// The sound effects: mono 16-bit PCM at 8000 Hz, synthesised from sines, band-limited squares and
// filtered noise. Every effect starts and ends at silence with a few milliseconds of fade, so it
// never clicks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Assets.h"

namespace assetgen {
namespace {

// Effect builders mix tones, and for some of them noise, into a local float buffer that Add and
// AddNoise grow as needed, then pass it to Finish, which scales it to a chosen peak and converts
// it to 16-bit samples. MakeEffects runs the builders and pairs each result with an id and a
// description, while WaveFile wraps finished samples in a RIFF container. Nothing is shared
// between builders and the noise seeds are fixed, so no effect depends on another or on the build
// order.
constexpr int kRate = 8000;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

using Buffer = std::vector<float>;

int Samples(float seconds) { return int(std::lround(seconds * kRate)); }

// A fixed-seed generator: the same noise on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    float Next()  // -1 .. 1
    {
        state_ = state_ * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they repeat quickly in this kind of generator. The
        // remaining 24 fit a float exactly, and the result can reach -1 but stays just below 1.
        return float(state_ >> 8) / float(1u << 23) - 1.0f;
    }

private:
    uint32_t state_;
};

// A tone whose frequency glides exponentially from f0 to f1, with `harmonics` odd harmonics
// (a softened square) kept below 3.6 kHz, and an exponential decay (tau seconds; 0 = none).
struct Tone {
    // Callers fill these fields by position, so their order matters: {0, 0.03f, 1900, 1500, 0.6f,
    // 0.005f} is a 30 ms glide from 1900 to 1500 Hz with a 5 ms decay.
    float start = 0, length = 0.1f;
    float f0 = 440, f1 = 440;
    float amplitude = 0.5f;
    float tau = 0;
    int harmonics = 1;
    float vibrato = 0;  // depth as a fraction of the frequency, at 6 Hz
};

void Add(Buffer& b, const Tone& t)
{
    const int first = Samples(t.start), n = Samples(t.length);
    if (int(b.size()) < first + n) b.resize(size_t(first + n), 0.0f);
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        const float s = float(i) / kRate;
        // Equal times give equal pitch ratios, so 1900 to 1500 Hz passes about 1688 Hz halfway.
        // Both frequencies must be above zero.
        float f = t.f0 * std::pow(t.f1 / t.f0, s / t.length);
        f *= 1.0f + t.vibrato * std::sin(kTwoPi * 6.0f * s);
        // Summing the phase step by step keeps the wave continuous while the frequency moves;
        // computing it as f * s would bend the pitch away from f.
        phase += kTwoPi * f / kRate;
        float v = 0;
        for (int h = 1; h <= 2 * t.harmonics - 1; h += 2)
            if (f * h < 3600.0f) v += std::sin(phase * h) / float(h);
        const float attack = std::min(1.0f, s / 0.004f);
        const float decay = t.tau > 0 ? std::exp(-s / t.tau) : 1.0f;
        // The last 10 ms ramp down, so a note that ends while others still sound does not click in
        // the middle of the mix.
        const float release = std::min(1.0f, (t.length - s) / 0.01f);
        b[size_t(first + i)] += v * t.amplitude * attack * decay * release;
    }
}

// Noise through a one-pole low-pass (cutoff lo) minus a slower one (cutoff hi < lo gives a band).
void AddNoise(Buffer& b, float start, float length, float amplitude, float tau, float lowCut,
              float highCut, uint32_t seed)
{
    Noise noise(seed);
    const int first = Samples(start), n = Samples(length);
    if (int(b.size()) < first + n) b.resize(size_t(first + n), 0.0f);
    // Smoothing factor for a cutoff in Hz: 3800 gives about 0.95, 1500 about 0.69. A higher cutoff
    // follows the input faster.
    const float a = 1.0f - std::exp(-kTwoPi * highCut / kRate);
    const float c = 1.0f - std::exp(-kTwoPi * lowCut / kRate);
    float fast = 0, slow = 0;
    for (int i = 0; i < n; ++i) {
        const float s = float(i) / kRate;
        const float x = noise.Next();
        fast += a * (x - fast);
        slow += c * (fast - slow);
        // Unlike in Tone, tau has no zero case here and must be positive, or the first sample
        // becomes 0 / 0.
        const float env = std::min(1.0f, s / 0.002f) * std::exp(-s / tau) *
                          std::min(1.0f, (length - s) / 0.005f);
        b[size_t(first + i)] += (fast - slow) * amplitude * env;
    }
}

std::vector<int16_t> Finish(Buffer b, float peak = 0.8f)
{
    // The 80 silent samples added here outlast the 32-sample fade below, so the closing fade never
    // cuts into the sound itself.
    b.resize(b.size() + Samples(0.01f), 0.0f);
    float top = 0;
    for (float v : b) top = std::max(top, std::fabs(v));
    // Scaling to the peak makes the amplitudes given to Add and AddNoise matter only relative to
    // each other within one effect. An all-silent buffer gets gain 0 instead of a division by
    // zero.
    const float gain = top > 0 ? peak / top : 0;
    const int fade = Samples(0.004f);
    std::vector<int16_t> out;
    const int n = int(b.size());
    for (int i = 0; i < n; ++i) {
        float env = 1.0f;
        if (i < fade) env = float(i) / fade;
        if (n - 1 - i < fade) env = std::min(env, float(n - 1 - i) / fade);
        out.push_back(int16_t(std::lround(std::clamp(b[size_t(i)] * gain * env, -1.0f, 1.0f) * 32767.0f)));
    }
    return out;
}

std::vector<int16_t> Click()
{
    Buffer b;
    Add(b, {0, 0.03f, 1900, 1500, 0.6f, 0.005f});
    AddNoise(b, 0, 0.02f, 0.5f, 0.003f, 1500, 3800, 7);
    return Finish(b, 0.6f);
}

std::vector<int16_t> NoFit()
{
    Buffer b;
    Add(b, {0.00f, 0.12f, 196, 185, 0.5f, 0, 6});
    Add(b, {0.15f, 0.16f, 147, 139, 0.5f, 0, 6});
    return Finish(b, 0.45f);
}

std::vector<int16_t> Chime(const std::vector<float>& notes, float gap, float tau, float peak)
{
    Buffer b;
    for (size_t i = 0; i < notes.size(); ++i) {
        const float at = gap * float(i);
        Add(b, {at, 0.55f, notes[i], notes[i], 0.5f, tau});
        Add(b, {at, 0.35f, notes[i] * 2, notes[i] * 2, 0.12f, tau * 0.5f});
    }
    return Finish(b, peak);
}

std::vector<int16_t> Rotate(int variant)
{
    const float f = 480.0f * std::pow(1.12f, float(variant));
    Buffer b;
    Add(b, {0, 0.09f, f, f * 1.6f, 0.45f, 0.03f, 2});
    AddNoise(b, 0, 0.07f, 0.35f, 0.025f, 900 + 120.0f * variant, 3200, 11u + uint32_t(variant));
    return Finish(b, 0.55f);
}

std::vector<int16_t> Drop(float pitch, float length, uint32_t seed)
{
    Buffer b;
    Add(b, {0, length, pitch, pitch * 0.45f, 0.7f, length / 3});
    Add(b, {0, length * 0.6f, pitch * 2.5f, pitch * 1.2f, 0.15f, length / 6});
    AddNoise(b, 0, 0.03f, 0.4f, 0.006f, 300, 2500, seed);
    return Finish(b, 0.75f);
}

std::vector<int16_t> Burst()
{
    Buffer b;
    AddNoise(b, 0, 0.45f, 0.9f, 0.09f, 1200, 3900, 23);
    AddNoise(b, 0, 0.12f, 0.6f, 0.03f, 150, 1200, 29);
    Noise pick(31);
    for (int i = 0; i < 9; ++i) {
        // Next() is never below -1, so the first start time cannot fall under 0, which would index
        // before the buffer. Time and pitch draw alternately from one generator, so an extra draw
        // changes every later fragment.
        const float at = 0.01f + 0.035f * i + 0.01f * pick.Next();
        const float f = 2300.0f + 1000.0f * pick.Next();
        Add(b, {at, 0.2f, f, f * 0.97f, 0.22f, 0.04f});
    }
    return Finish(b, 0.8f);
}

std::vector<int16_t> BoardCleared()
{
    Buffer b;
    const float notes[] = {523.3f, 659.3f, 784.0f, 1046.5f, 1318.5f, 1568.0f};
    for (int i = 0; i < 6; ++i) {
        Add(b, {0.07f * i, 0.6f, notes[i], notes[i], 0.4f, 0.25f});
        Add(b, {0.07f * i, 0.6f, notes[i] * 0.5f, notes[i] * 0.5f, 0.18f, 0.25f, 2});
    }
    // Closing major chord, held and fading.
    for (float f : {523.3f, 659.3f, 784.0f, 1046.5f}) Add(b, {0.45f, 0.9f, f, f, 0.22f, 0.35f, 1, 0.004f});
    Noise pick(41);
    for (int i = 0; i < 10; ++i) {
        const float f = 2600.0f + 800.0f * pick.Next();
        Add(b, {0.45f + 0.07f * i, 0.12f, f, f, 0.08f, 0.03f});
    }
    return Finish(b, 0.8f);
}

std::vector<int16_t> GameLost()
{
    Buffer b;
    const float notes[] = {392.0f, 370.0f, 349.2f};
    // Notes start 0.28 s apart but last 0.26 s, leaving a 20 ms gap; the final tone follows at 3 *
    // 0.28 = 0.84 s.
    for (int i = 0; i < 3; ++i) Add(b, {0.28f * i, 0.26f, notes[i], notes[i] * 0.99f, 0.45f, 0.4f, 3});
    Add(b, {0.84f, 0.9f, 329.6f, 300.0f, 0.45f, 0.6f, 3, 0.02f});
    return Finish(b, 0.55f);
}

}  // namespace

std::vector<SoundAsset> MakeEffects()
{
    std::vector<SoundAsset> out;
    out.push_back({124, Click(), "click"});
    out.push_back({151, NoFit(), "no fit: low double buzz"});
    out.push_back({152, Chime({523.3f, 659.3f, 784.0f, 1046.5f}, 0.09f, 0.18f, 0.75f), "level start: rising chime"});
    // Seven variants take ids 153 to 159; an eighth would collide with 160 below.
    for (int v = 0; v < 7; ++v) out.push_back({153 + v, Rotate(v), "rotate swish, variant " + std::to_string(v)});
    out.push_back({160, Drop(240, 0.16f, 51), "drop: low plop"});
    out.push_back({161, Drop(300, 0.14f, 53), "drop: middle plop"});
    out.push_back({162, BoardCleared(), "board cleared: fanfare"});
    out.push_back({163, Drop(370, 0.12f, 57), "drop: high plop"});
    out.push_back({164, Burst(), "burst: shattering glass"});
    out.push_back({168, GameLost(), "game lost: falling tones"});
    return out;
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); };
    const auto u16 = [&](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    const auto tag = [&](const char* t) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i])); };
    const uint32_t data = uint32_t(samples.size() * 2);
    tag("RIFF");
    // Counts everything after this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the
    // data header, then the samples. 100 samples give 200 data bytes and 236 here.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data);
    for (int16_t s : samples) u16(uint16_t(s));
    return out;
}

}  // namespace assetgen
