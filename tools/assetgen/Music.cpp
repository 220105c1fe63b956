// The two tunes as four-channel ProTracker "M.K." modules with synthesised 8-bit instruments.
// Channel 1 carries the melody, 2 the bass, 3 the accompaniment (arpeggios, broken chords, held
// or stabbed chords), 4 the drums. Each pattern is four bars of 16 rows (sixteenth notes);
// melodies are written in eighth notes. A section names its chords, melody, instruments and the
// figures its bass, accompaniment and drums play, so that the parts change between sections.
//
// [SECTION] Instruments: tones of whole cycles, chords in one sample, drums
// [SECTION] Notes and figures
// [SECTION] Writing the module
// [SECTION] The tunes
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "Assets.h"

namespace assetgen {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// A sample plays at 3546895 / period samples a second: 8287 Hz at period 428 (C-2), the rate the
// tonal instruments are written for (their cycle length sets their pitch there).
constexpr float kC2Rate = 8287.0f;
// The drums play at period 127, near 28 kHz, so their noise reaches well above 10 kHz.
constexpr int kDrumPeriod = 127;
constexpr float kDrumRate = 3546895.0f / kDrumPeriod;

// Instruments

struct Sample {
    std::string name;
    std::vector<int8_t> data;
    int volume = 64;
    int loopStart = 0, loopLength = 0;  // in samples; 0 = no loop
    int c2Midi = 0;                     // the note it sounds at period 428 (tonal samples)
};

std::vector<int8_t> ToBytes(const std::vector<float>& v)
{
    std::vector<int8_t> out;
    for (float x : v) out.push_back(int8_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 127.0f)));
    if (out.size() % 2) out.push_back(0);
    return out;
}

// A tone's shape: harmonic amplitudes over one cycle, and an envelope (seconds at the C-2 rate).
struct Voice {
    std::vector<float> harmonics;
    float attack = 0.004f;
    float decay = 0.1f;    // time constant of the fall from the peak to the sustain level
    float sustain = 0.5f;  // 0: the tone dies away and is not looped
};

// Whole cycles of `cycle` samples (an exact pitch, and a loop without a seam): the envelope runs
// to `cycles` cycles and a held tone loops its last `loopCycles`, where the level is constant.
Sample Tonal(const std::string& name, int cycle, int c2Midi, const Voice& voice, int cycles, int volume)
{
    float norm = 0;
    for (float h : voice.harmonics) norm += std::fabs(h);
    const int loopCycles = voice.sustain > 0 ? std::max(2, cycles / 8) : 0;
    const int n = cycle * cycles, loopFrom = loopCycles ? cycle * (cycles - loopCycles) : n;
    std::vector<float> v;
    for (int i = 0; i < n; ++i) {
        const float t = float(std::min(i, loopFrom)) / kC2Rate;
        const float attack = std::min(1.0f, t / voice.attack);
        const float env = voice.sustain + (1.0f - voice.sustain) * std::exp(-t / voice.decay);
        const float fade = loopCycles ? 1.0f : std::min(1.0f, float(n - i) / 200.0f);
        float s = 0;
        for (size_t h = 0; h < voice.harmonics.size(); ++h)
            s += voice.harmonics[h] * std::sin(kTwoPi * float(h + 1) * float(i % cycle) / float(cycle));
        v.push_back(0.92f * s / norm * attack * env * fade);
    }
    v[0] = v[1] = 0;  // the replayer's convention for the first word
    Sample out{name, ToBytes(v), volume, 0, 0, c2Midi};
    if (loopCycles) out.loopStart = loopFrom, out.loopLength = n - loopFrom;
    return out;
}

// A whole triad in one sample, in just intonation so that its three tones share one period:
// major 4:5:6, minor 10:12:15, over a root cycle of 64 samples (C3 at period 428). Each tone
// carries `harmonics`; the chord swells in over `attack` seconds and holds on its last periods.
Sample Chord(const std::string& name, bool minor, const std::vector<float>& harmonics, float attack,
             int volume)
{
    const int ratios[3] = {minor ? 10 : 4, minor ? 12 : 5, minor ? 15 : 6};
    const int period = 64 * ratios[0];  // samples in which every tone makes whole cycles
    const int periods = std::max(2, int(std::ceil((attack + 0.1f) * kC2Rate / float(period)))) + 1;
    const int n = period * periods, loopFrom = n - period;
    float norm = 0;
    for (float h : harmonics) norm += 3 * std::fabs(h);
    std::vector<float> v;
    for (int i = 0; i < n; ++i) {
        const float t = float(std::min(i, loopFrom)) / kC2Rate;
        float s = 0;
        for (int r : ratios)
            for (size_t h = 0; h < harmonics.size(); ++h)
                s += harmonics[h] * std::sin(kTwoPi * float(int(h + 1) * r) * float(i % period) / float(period));
        v.push_back(0.95f * s / norm * std::min(1.0f, t / attack));
    }
    v[0] = v[1] = 0;
    return {name, ToBytes(v), volume, loopFrom, n - loopFrom, 48};
}

class Lcg {
public:
    explicit Lcg(uint32_t seed) : s_(seed) {}
    float Next()
    {
        s_ = s_ * 1664525u + 1013904223u;
        return float(s_ >> 8) / float(1u << 23) - 1.0f;
    }

private:
    uint32_t s_;
};

Sample Kick(const std::string& name, float punch, float length)
{
    std::vector<float> v;
    float phase = 0;
    Lcg noise(3);
    for (int i = 0; i < int(length * kDrumRate); ++i) {
        const float t = float(i) / kDrumRate;
        phase += kTwoPi * (48.0f + 130.0f * std::exp(-t / 0.025f)) / kDrumRate;
        const float click = punch * noise.Next() * std::exp(-t / 0.002f);
        const float body = std::sin(phase) * std::exp(-t / (0.4f * length));
        v.push_back(0.95f * (body + click) * std::min(1.0f, t / 0.0005f) * std::min(1.0f, (length - t) / 0.01f));
    }
    return {name, ToBytes(v), 64};
}

// Noise through a one-pole high-pass (`bright` near 1 keeps only the top), with an optional tone.
Sample Noise(const std::string& name, uint32_t seed, float length, float decay, float bright, float toneHz,
             float tone, int volume)
{
    std::vector<float> v;
    Lcg noise(seed);
    float low = 0;
    for (int i = 0; i < int(length * kDrumRate); ++i) {
        const float t = float(i) / kDrumRate;
        const float x = noise.Next();
        low += (1.0f - bright) * (x - low);
        const float body = tone * std::sin(kTwoPi * toneHz * t) * std::exp(-t / 0.04f);
        const float env = std::exp(-t / decay) * std::min(1.0f, t / 0.0008f) * std::min(1.0f, (length - t) / 0.005f);
        v.push_back(0.9f * ((x - low) * env + body * std::min(1.0f, (length - t) / 0.005f)));
    }
    return {name, ToBytes(v), volume};
}

// Notes and figures

const int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                          428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                          214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "assetgen: %s\n", what);
    std::exit(1);
}

// MIDI number of a name like "C5", "G#4" or "Bb3".
int Midi(const std::string& name)
{
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                             {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.empty() || !base.count(name[0])) Fail("not a note name");
    int n = base.at(name[0]);
    size_t i = 1;
    if (i < name.size() && name[i] == '#') ++n, ++i;
    if (i < name.size() && name[i] == 'b') --n, ++i;
    return n + 12 * (std::stoi(name.substr(i)) + 1);
}

// The period that sounds `midi` on a sample that sounds c2Midi at period 428.
int Period(int midi, int c2Midi)
{
    const int index = midi - c2Midi + 12;
    if (index < 0 || index > 35) Fail("a note is out of the periods' range");
    return kPeriods[index];
}

struct Harmony {
    int root;                // MIDI, in the bass register (D2 to C#3)
    bool minor;
    std::vector<int> tones;  // MIDI, root position-ish between G3 and B4
};

Harmony MakeHarmony(const std::string& name)
{
    // "Am", "F", "Bb", "C#m", "G7" (a seventh plays as its triad).
    size_t i = 1;
    if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) ++i;
    const bool minor = name.size() > i && name[i] == 'm';
    int root = Midi(name.substr(0, i) + "2");
    if (root < Midi("D2")) root += 12;
    std::vector<int> tones;
    for (int iv : {0, minor ? 3 : 4, 7}) {
        int t = root + iv;
        while (t < Midi("G3")) t += 12;
        while (t > Midi("B4")) t -= 12;
        tones.push_back(t);
    }
    std::sort(tones.begin(), tones.end());
    return {root, minor, tones};
}

struct Cell {
    int sample = 0, period = 0, effect = 0, param = 0;
};

struct Pattern {
    Cell cells[64][4];
};

void Put(Cell& c, int sample, int period, int effect = 0, int param = 0)
{
    c.sample = sample, c.period = period, c.effect = effect, c.param = param;
}

enum class Bass { Pedal, Halves, Pulse, Octaves, Walk, Drive };
enum class Accomp { None, Arpeggio, Broken, Held, Stabs, Bells };
enum class Drums { None, Shaker, Light, Half, Four, Fill, Build };

// The instruments a tune has (sample numbers, 1-based; 0 where it has none).
struct Kit {
    int bass = 0, pluck = 0, bell = 0, chordMajor = 0, chordMinor = 0;
    int kick = 0, snare = 0, hat = 0, openHat = 0;
};

struct Section {
    std::string chords;  // one chord a bar
    std::string melody;  // 32 eighth-note tokens: a note, "-" to hold, "." to stop; empty: none
    int lead = 0;        // sample number of the melody's instrument
    int leadVolume = 40;
    int octave = 0;      // the melody transposed by this many octaves
    Bass bass = Bass::Pulse;
    Accomp accomp = Accomp::None;
    int accompVolume = 20;
    Drums drums = Drums::Four;
};

struct Song {
    std::string title;
    int bpm = 125;
    std::vector<Sample> samples;
    Kit kit;
    std::vector<Section> sections;
    std::vector<int> order;
    float loudness = 1.0f;  // scales every note's volume, to set the tune's level against the effects
};

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

void PutMelody(Pattern& p, const Section& s, const std::vector<Sample>& samples)
{
    const std::vector<std::string> tokens = Words(s.melody);
    if (tokens.empty()) return;
    if (tokens.size() != 32) Fail("a melody needs 32 eighths");
    const Sample& lead = samples[size_t(s.lead - 1)];
    for (int i = 0; i < 32; ++i) {
        const std::string& t = tokens[size_t(i)];
        Cell& c = p.cells[i * 2][0];
        if (t == ".") Put(c, 0, 0, 0xC, 0);
        else if (t == "-") Put(c, 0, 0, 0xA, 0x01);  // a held note fades a little, like a voice
        else Put(c, s.lead, Period(Midi(t) + 12 * s.octave, lead.c2Midi), 0xC, s.leadVolume);
    }
}

void PutBass(Pattern& p, int bar, const Harmony& h, const Harmony& next, Bass style, const Song& song)
{
    const int c2 = song.samples[size_t(song.kit.bass - 1)].c2Midi;
    const int row = bar * 16;
    const auto note = [&](int r, int midi, int volume) {
        Put(p.cells[row + r][1], song.kit.bass, Period(midi, c2), 0xC, volume);
    };
    const int root = h.root, fifth = h.root + 7, octave = h.root + 12;
    switch (style) {
    case Bass::Pedal: note(0, root, 48); break;
    case Bass::Halves:
        note(0, root, 40);
        note(8, fifth, 34);
        break;
    case Bass::Pulse:
        for (int e = 0; e < 8; ++e) note(e * 2, root, e % 2 ? 36 : 48);
        break;
    case Bass::Octaves:
        for (int e = 0; e < 8; ++e) note(e * 2, e % 2 ? octave : root, e % 2 ? 38 : 48);
        break;
    case Bass::Walk: {
        // Quarter notes: root, third, fifth, then a step into the next bar's root.
        const int third = h.root + (h.minor ? 3 : 4);
        const int walk[4] = {root, third, fifth, next.root > h.root ? next.root - 1 : next.root + 2};
        for (int q = 0; q < 4; ++q) note(q * 4, walk[q], q ? 40 : 46);
        break;
    }
    case Bass::Drive: {
        // Three plus three plus two, pushing across the bar.
        const int rows[6] = {0, 3, 6, 8, 11, 14};
        const int notes[6] = {root, root, octave, root, fifth, octave};
        for (int k = 0; k < 6; ++k) note(rows[k], notes[k], k == 0 || k == 3 ? 50 : 40);
        break;
    }
    }
}

void PutAccompaniment(Pattern& p, int bar, const Harmony& h, const Section& s, const Song& song)
{
    const Kit& kit = song.kit;
    const int row = bar * 16, v = s.accompVolume;
    const auto note = [&](int r, int sample, int midi, int effect, int param) {
        Put(p.cells[row + r][2], sample, Period(midi, song.samples[size_t(sample - 1)].c2Midi), effect, param);
    };
    const int chord = h.minor ? kit.chordMinor : kit.chordMajor;
    const int chordRoot = h.root + 12;  // the chord samples sit an octave above the bass
    switch (s.accomp) {
    case Accomp::None: break;
    case Accomp::Arpeggio: {
        // Sixteenths up and down the chord with the octave on top.
        const int tones[4] = {h.tones[0], h.tones[1], h.tones[2], h.tones[0] + 12};
        const int path[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 2, 3, 2, 1};
        for (int r = 0; r < 16; ++r) note(r, kit.pluck, tones[path[r]], 0xC, r % 4 ? v * 3 / 4 : v);
        break;
    }
    case Accomp::Broken: {
        const int order[8] = {0, 2, 1, 2, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e) note(e * 2, kit.pluck, h.tones[size_t(order[e])], 0xC, v);
        break;
    }
    case Accomp::Held: note(0, chord, chordRoot, 0xC, v); break;
    case Accomp::Stabs:
        // Off-beat chords, cut short after three ticks.
        for (int r : {2, 6, 10, 14}) note(r, chord, chordRoot, 0xE, 0xC3);
        note(0, chord, chordRoot, 0xC, v);
        break;
    case Accomp::Bells: {
        // Eighths high up, two octaves over the chord's lower tones.
        const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e) note(e * 2, kit.bell, h.tones[size_t(order[e])] + 24, 0xC, e % 2 ? v * 2 / 3 : v);
        break;
    }
    }
}

void PutDrums(Pattern& p, int bar, Drums style, const Kit& kit)
{
    const int row = bar * 16;
    const bool lastBar = bar == 3;
    for (int r = 0; r < 16; ++r) {
        Cell& d = p.cells[row + r][3];
        const auto hit = [&](int sample, int volume) { Put(d, sample, kDrumPeriod, 0xC, volume); };
        switch (style) {
        case Drums::None: break;
        case Drums::Shaker:
            if (r % 2 == 0) hit(kit.hat, r % 4 ? 42 : 54);
            break;
        case Drums::Light:
            if (r == 0 || r == 10) hit(kit.kick, 44);
            else if (r == 8) hit(kit.snare, 26);
            else if (r % 2 == 0) hit(kit.hat, r % 4 ? 42 : 54);
            else hit(kit.hat, 24);
            break;
        case Drums::Half:
            if (r == 0) hit(kit.kick, 50);
            else if (r == 8) hit(kit.snare, 40);
            else if (r == 14 && kit.openHat) hit(kit.openHat, 34);
            else if (r % 2 == 0) hit(kit.hat, 36);
            break;
        case Drums::Four:
        case Drums::Fill:
            if (style == Drums::Fill && lastBar && r >= 12) hit(kit.snare, 30 + 6 * (r - 12));
            else if (r == 4 || r == 12) hit(kit.snare, 44);
            else if (r == 0 || r == 8 || r == 10) hit(kit.kick, r == 10 ? 44 : 56);
            else if (r == 14 && kit.openHat) hit(kit.openHat, 36);
            else hit(kit.hat, r % 2 ? 28 : 38);
            break;
        case Drums::Build:
            // The snare doubles its pace each bar and grows louder, under a steady kick.
            if (r % 4 == 0 && bar < 2) hit(kit.kick, 50);
            else if (r % (bar < 2 ? 4 : bar == 2 ? 2 : 1) == (bar < 2 ? 2 : 0)) hit(kit.snare, 20 + 8 * bar + r / 2);
            else if (r % 2 == 0) hit(kit.hat, 30);
            break;
        }
    }
}

Pattern Compose(const Section& s, const Song& song)
{
    Pattern p{};
    std::vector<Harmony> bars;
    for (const std::string& name : Words(s.chords)) bars.push_back(MakeHarmony(name));
    if (bars.size() != 4) Fail("a section needs 4 chords");
    PutMelody(p, s, song.samples);
    for (int bar = 0; bar < 4; ++bar) {
        PutBass(p, bar, bars[size_t(bar)], bars[size_t((bar + 1) % 4)], s.bass, song);
        PutAccompaniment(p, bar, bars[size_t(bar)], s, song);
        PutDrums(p, bar, s.drums, song.kit);
    }
    return p;
}

// Writing the module

void PutBE16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

std::vector<uint8_t> Module(const Song& song)
{
    if (song.order.empty() || song.order[0] != 0) Fail("the tempo is set in the first pattern played");
    std::vector<uint8_t> out(20, 0);
    std::copy(song.title.begin(), song.title.end(), out.begin());
    for (int i = 0; i < 31; ++i) {
        std::string name(22, '\0');
        int words = 0, volume = 0, loopStart = 0, loopWords = 1;
        if (i < int(song.samples.size())) {
            const Sample& s = song.samples[size_t(i)];
            if (s.data.size() > 2 * 65535) Fail("a sample is too long for the format");
            std::copy(s.name.begin(), s.name.end(), name.begin());
            words = int(s.data.size()) / 2;
            volume = s.volume;
            if (s.loopLength) loopStart = s.loopStart / 2, loopWords = s.loopLength / 2;
        }
        out.insert(out.end(), name.begin(), name.end());
        PutBE16(out, words);
        out.push_back(0);  // finetune
        out.push_back(uint8_t(volume));
        PutBE16(out, loopStart);
        PutBE16(out, loopWords);
    }
    out.push_back(uint8_t(song.order.size()));
    out.push_back(127);
    for (int i = 0; i < 128; ++i) out.push_back(i < int(song.order.size()) ? uint8_t(song.order[size_t(i)]) : 0);
    out.insert(out.end(), {'M', '.', 'K', '.'});
    for (size_t n = 0; n < song.sections.size(); ++n) {
        Pattern p = Compose(song.sections[n], song);
        for (auto& row : p.cells)
            for (Cell& c : row) {
                if (c.effect != 0xC) continue;
                c.param = std::min(64, int(std::lround(float(c.param) * song.loudness)));
                // A note at its instrument's own volume needs no command.
                if (c.sample && c.param == song.samples[size_t(c.sample - 1)].volume) c.effect = c.param = 0;
            }
        if (n == 0) {
            // The tempo on the first row, on a channel whose cell has no command of its own.
            Cell* free = nullptr;
            for (Cell& c : p.cells[0])
                if (!free && c.effect == 0 && c.param == 0) free = &c;
            if (!free) Fail("no room for the tempo on the first row");
            free->effect = 0xF, free->param = song.bpm;
        }
        for (const auto& row : p.cells)
            for (const Cell& c : row) {
                out.push_back(uint8_t((c.sample & 0xF0) | (c.period >> 8)));
                out.push_back(uint8_t(c.period & 0xFF));
                out.push_back(uint8_t(((c.sample & 0x0F) << 4) | c.effect));
                out.push_back(uint8_t(c.param));
            }
    }
    for (const Sample& s : song.samples)
        for (int8_t b : s.data) out.push_back(uint8_t(b));
    return out;
}

// The tunes

// The game tune: A minor, 125 beats a minute, driving: sixteenth hats, octave and pushing bass,
// plucked arpeggios. Intro (drums and bass, then the arpeggio and a bell call), the theme on a
// bright saw lead, a contrasting part in C major with a bell lead over walking bass and held
// organ chords, a breakdown and a snare build, the theme again, and an outro that leads back
// into the intro. 17 positions, 131 seconds.
Song GameSong()
{
    Song s;
    s.title = "Quillo - play";
    s.bpm = 125;
    enum { kLead = 1, kBell, kBass, kPluck, kOrganMajor, kOrganMinor, kKick, kSnare, kHat, kOpenHat };
    s.samples = {
        Tonal("saw lead", 32, 60, {{1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.16f, 0.13f, 0.1f, 0.08f, 0.06f}, 0.006f, 0.15f, 0.65f}, 96, 64),
        Tonal("bell", 16, 72, {{1.0f, 0.0f, 0.45f, 0.3f, 0.0f, 0.2f}, 0.002f, 0.18f, 0.0f}, 260, 64),
        Tonal("bass", 64, 48, {{1.0f, 0.55f, 0.35f, 0.22f, 0.14f, 0.1f, 0.07f}, 0.003f, 0.08f, 0.5f}, 48, 64),
        Tonal("pluck", 32, 60, {{1.0f, 0.6f, 0.4f, 0.25f, 0.18f, 0.12f, 0.08f}, 0.002f, 0.06f, 0.0f}, 90, 64),
        Chord("organ major", false, {1.0f, 0.6f, 0.0f, 0.35f}, 0.01f, 64),
        Chord("organ minor", true, {1.0f, 0.6f, 0.0f, 0.35f}, 0.01f, 64),
        Kick("kick", 0.3f, 0.3f),
        Noise("snare", 5, 0.2f, 0.06f, 0.35f, 190.0f, 0.5f, 64),
        Noise("hat", 9, 0.05f, 0.012f, 0.8f, 0.0f, 0.0f, 64),
        Noise("open hat", 11, 0.25f, 0.09f, 0.8f, 0.0f, 0.0f, 64),
    };
    s.kit = {kBass, kPluck, kBell, kOrganMajor, kOrganMinor, kKick, kSnare, kHat, kOpenHat};
    const auto theme = [&](const char* chords, const char* melody, Drums drums, Accomp accomp) {
        return Section{chords, melody, kLead, 38, 0, Bass::Octaves, accomp, 18, drums};
    };
    const auto contrast = [&](const char* chords, const char* melody, Drums drums) {
        return Section{chords, melody, kBell, 44, 1, Bass::Walk, Accomp::Held, 22, drums};
    };
    s.sections = {
        // 0, 1: intro
        {"Am Am F G", "", 0, 0, 0, Bass::Pulse, Accomp::None, 0, Drums::Four},
        {"Am Am F G", "E5 - - - - - - -  . . . . . . . .  C5 - - - - - - -  D5 - - - B4 - - -", kBell, 40, 1,
         Bass::Pulse, Accomp::Arpeggio, 16, Drums::Fill},
        // 2 to 5: the theme
        theme("Am F C G", "A4 - C5 - E5 - D5 C5  C5 - A4 - - - F4 G4  E4 - G4 - C5 - B4 A4  B4 - - - D5 - - -",
              Drums::Four, Accomp::Arpeggio),
        theme("Am F C G", "A4 - C5 - E5 - A5 G5  F5 - E5 - C5 - A4 -  G4 - C5 - E5 - D5 C5  B4 - G4 - - - . .",
              Drums::Fill, Accomp::Arpeggio),
        theme("F G Em Am", "A4 - A4 C5 - - F5 -  D5 - D5 B4 - - G5 -  E5 - D5 - B4 - G4 -  A4 - - - - - . .",
              Drums::Four, Accomp::Stabs),
        theme("F G E Am", "C5 - F5 - E5 - C5 -  D5 - G5 - F5 - D5 -  E5 - G#5 - B5 - G#5 E5  A5 - - - E5 - C5 -",
              Drums::Fill, Accomp::Stabs),
        // 6 to 9: the contrasting part
        contrast("C G Am Em", "E5 - G5 - C5 - - -  D5 - G5 - B4 - - -  C5 - E5 - A5 - G5 E5  G5 - - - - - . .",
                 Drums::Half),
        contrast("F C Dm G", "A5 - G5 - F5 - C5 -  E5 - G5 - C5 - - -  D5 - F5 - A5 - F5 D5  B4 - D5 - G5 - - -",
                 Drums::Half),
        contrast("F G Em Am", "C5 - A4 - C5 - F5 -  D5 - B4 - D5 - G5 -  E5 - B4 - E5 - G5 -  A5 - - - E5 - - -",
                 Drums::Half),
        contrast("Dm E Am E", "F5 - E5 - D5 - A4 -  G#4 - B4 - E5 - - -  A4 - C5 - E5 - A5 -  G#5 - - - E5 - B4 -",
                 Drums::Fill),
        // 10, 11: breakdown and build
        {"Am F C G", "", 0, 0, 0, Bass::Pedal, Accomp::Held, 24, Drums::Shaker},
        {"Dm Dm E E", "", 0, 0, 0, Bass::Pulse, Accomp::Arpeggio, 18, Drums::Build},
        // 12, 13: the theme's end, 14: outro into the intro
        theme("Dm Am Dm E", "D5 - F5 - A5 - F5 D5  E5 - C5 - A4 - C5 E5  F5 - E5 D5 - - A4 -  G#4 - B4 - E5 - - -",
              Drums::Four, Accomp::Stabs),
        {"Am F G Am", "C5 - B4 A4 - - E5 -  F5 - E5 C5 - - A4 -  B4 - D5 - G5 - F5 D5  E5 - - - . . . .", kLead, 38, 0,
         Bass::Drive, Accomp::Arpeggio, 18, Drums::Fill},
        {"Am F G E", "", 0, 0, 0, Bass::Drive, Accomp::Arpeggio, 8, Drums::Four},
    };
    s.order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 12, 13, 14};
    s.loudness = 1.45f;
    return s;
}

// The menu tune: F major, 84 beats a minute, calm: soft pads, a breathy flute over harp broken
// chords, light brushes and shaker. Intro of pads and glockenspiel, the theme, a contrasting
// part in D minor with the glockenspiel leading over walking bass, the theme again and an outro
// of pads that leads back. 12 positions, 137 seconds.
Song MenuSong()
{
    Song s;
    s.title = "Quillo - menus";
    s.bpm = 84;
    enum { kFlute = 1, kGlock, kBass, kHarp, kPadMajor, kPadMinor, kKick, kRim, kShaker };
    s.samples = {
        Tonal("flute", 32, 60, {{1.0f, 0.3f, 0.16f, 0.1f, 0.08f, 0.06f, 0.05f, 0.04f, 0.03f}, 0.03f, 0.3f, 0.75f}, 120, 64),
        Tonal("glockenspiel", 16, 72, {{1.0f, 0.0f, 0.0f, 0.4f, 0.0f, 0.0f, 0.0f}, 0.001f, 0.3f, 0.0f}, 400, 64),
        Tonal("soft bass", 64, 48, {{1.0f, 0.3f, 0.12f, 0.05f}, 0.01f, 0.3f, 0.6f}, 48, 64),
        Tonal("harp", 32, 60, {{1.0f, 0.5f, 0.35f, 0.25f, 0.2f, 0.16f, 0.12f, 0.1f, 0.08f, 0.06f}, 0.002f, 0.22f, 0.0f}, 150, 64),
        Chord("pad major", false, {1.0f, 0.3f, 0.15f, 0.08f}, 0.25f, 64),
        Chord("pad minor", true, {1.0f, 0.3f, 0.15f, 0.08f}, 0.25f, 64),
        Kick("soft kick", 0.1f, 0.25f),
        Noise("rim", 21, 0.08f, 0.02f, 0.6f, 420.0f, 0.6f, 64),
        Noise("shaker", 17, 0.1f, 0.04f, 0.9f, 0.0f, 0.0f, 54),  // the volume of its accents
    };
    s.kit = {kBass, kHarp, kGlock, kPadMajor, kPadMinor, kKick, kRim, kShaker, 0};
    const auto theme = [&](const char* chords, const char* melody) {
        return Section{chords, melody, kFlute, 40, 0, Bass::Halves, Accomp::Broken, 20, Drums::Light};
    };
    const auto contrast = [&](const char* chords, const char* melody) {
        return Section{chords, melody, kGlock, 46, 1, Bass::Walk, Accomp::Held, 15, Drums::Half};
    };
    s.sections = {
        // 0: intro, the glockenspiel on the melody's channel, so the sides stay balanced
        {"F C Dm Bb", "F4 A4 C5 F5 A4 C5 F5 A5  E4 G4 C5 E5 G4 C5 E5 G5  D4 F4 A4 D5 F4 A4 D5 F5  D4 F4 Bb4 D5 F4 Bb4 D5 F5",
         kGlock, 34, 1, Bass::Pedal, Accomp::Held, 16, Drums::Shaker},
        // 1 to 4: the theme
        theme("F C Dm Bb", "A4 - C5 - F5 - - -  E5 - D5 - C5 - - -  D5 - F5 - A5 - G5 F5  F5 - - - D5 - . ."),
        theme("F Am Bb C", "C5 - F5 - A5 - G5 -  E5 - - - C5 - E5 -  D5 - C5 - Bb4 - D5 -  C5 - - - - - . ."),
        theme("Dm Am Bb C", "F5 - E5 - D5 - A4 -  C5 - E5 - A5 - - -  G5 - F5 - D5 - F5 -  E5 - - - G5 - - -"),
        theme("Gm C F F", "D5 - G5 - F5 - E5 D5  E5 - G5 - C5 - E5 -  F5 - - - A4 - C5 -  F5 - - - - - . ."),
        // 5 to 7: the contrasting part
        contrast("Dm Bb C Am", "A5 . F5 . D5 - E5 F5  D5 . Bb4 . F5 - - -  E5 . C5 . G5 - E5 C5  A4 - - - . . . ."),
        contrast("Gm Dm Bb C", "G5 . D5 . Bb4 - D5 G5  F5 . D5 . A4 - - -  D5 . F5 . Bb5 - A5 G5  E5 - - - C5 - - -"),
        contrast("Dm Bb Gm A", "D5 - F5 - A5 - F5 D5  Bb4 - D5 - F5 - - -  G5 - F5 - E5 - D5 -  C#5 - - - E5 - A4 -"),
        // 8: the theme's close, 9: outro into the intro
        {"Bb C F F", "D5 - F5 - Bb4 - D5 -  E5 - G5 - C5 - - -  A4 - C5 - F5 - - -  F5 - - - . . . .", kFlute, 40, 0,
         Bass::Halves, Accomp::Bells, 18, Drums::Light},
        {"F Bb C C", "A5 F5 C5 A4 F5 C5 A4 F4  F5 D5 Bb4 F4 D5 Bb4 F4 D4  G5 E5 C5 G4 E5 C5 G4 E4  C5 - - - - - - -",
         kGlock, 34, 1, Bass::Pedal, Accomp::Held, 16, Drums::Shaker},
    };
    s.order = {0, 1, 2, 3, 4, 5, 6, 7, 1, 2, 8, 9};
    return s;
}

}  // namespace

std::vector<MusicAsset> MakeMusic()
{
    return {
        {149, Module(GameSong()), "game tune, A minor, 125 bpm, 15 patterns in 17 positions (131 s)"},
        {150, Module(MenuSong()), "menu tune, F major, 84 bpm, 10 patterns in 12 positions (137 s)"},
    };
}

}  // namespace assetgen
