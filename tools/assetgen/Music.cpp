// The two tunes as four-channel ProTracker "M.K." modules with synthesised 8-bit instruments.
// Channel 1 carries the melody, 2 the bass, 3 broken chords, 4 the drums. Each pattern is four
// bars of 16 rows; melodies are written below in eighth notes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "Assets.h"

namespace assetgen {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kC2Rate = 8287.0f;  // playback rate of a sample at period 428 (C-2)

// Instruments

struct Sample {
    std::string name;
    std::vector<int8_t> data;
    int volume = 64;
    int loopStart = 0, loopLength = 0;  // in samples; 0 = no loop
};

std::vector<int8_t> ToBytes(const std::vector<float>& v)
{
    std::vector<int8_t> out;
    for (float x : v) out.push_back(int8_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 127.0f)));
    if (out.size() % 2) out.push_back(0);
    return out;
}

// A tone built from whole cycles of `cycle` samples (so it has an exact pitch and loops without
// a seam): harmonic amplitudes, a quick attack, a decay to `sustain` and, when looped, the last
// `loopCycles` cycles at constant level.
Sample Tonal(const std::string& name, int cycle, const std::vector<float>& harmonics, int cycles,
             float decay, float sustain, int loopCycles, int volume)
{
    float norm = 0;
    for (float h : harmonics) norm += std::fabs(h);
    std::vector<float> v;
    const int n = cycle * cycles, loopFrom = loopCycles ? cycle * (cycles - loopCycles) : n;
    for (int i = 0; i < n; ++i) {
        const float t = float(std::min(i, loopFrom)) / kC2Rate;
        const float attack = std::min(1.0f, float(i) / (0.004f * kC2Rate));
        const float env = sustain + (1.0f - sustain) * std::exp(-t / decay);
        const float fade = loopCycles ? 1.0f : std::min(1.0f, float(n - i) / 200.0f);
        float s = 0;
        for (size_t h = 0; h < harmonics.size(); ++h)
            s += harmonics[h] * std::sin(kTwoPi * float(h + 1) * float(i % cycle) / float(cycle));
        v.push_back(0.92f * s / norm * attack * env * fade);
    }
    v[0] = 0;  // the replayer's convention for the first word
    v[1] = 0;
    Sample out{name, ToBytes(v), volume};
    if (loopCycles) out.loopStart = loopFrom, out.loopLength = n - loopFrom;
    return out;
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

Sample Kick()
{
    std::vector<float> v;
    float phase = 0;
    for (int i = 0; i < int(0.3f * kC2Rate); ++i) {
        const float t = float(i) / kC2Rate;
        phase += kTwoPi * (45.0f + 120.0f * std::exp(-t / 0.03f)) / kC2Rate;
        v.push_back(0.95f * std::sin(phase) * std::exp(-t / 0.12f) * std::min(1.0f, float(i) / 8.0f));
    }
    return {"kick", ToBytes(v), 64};
}

Sample Snare()
{
    std::vector<float> v;
    Lcg noise(5);
    float low = 0;
    for (int i = 0; i < int(0.22f * kC2Rate); ++i) {
        const float t = float(i) / kC2Rate;
        const float x = noise.Next();
        low += 0.35f * (x - low);
        const float body = std::sin(kTwoPi * 185.0f * t) * std::exp(-t / 0.05f);
        v.push_back((0.6f * (x - low) * std::exp(-t / 0.07f) + 0.5f * body) * std::min(1.0f, float(i) / 6.0f));
    }
    return {"snare", ToBytes(v), 44};
}

Sample Hat()
{
    std::vector<float> v;
    Lcg noise(9);
    float low = 0;
    for (int i = 0; i < int(0.06f * kC2Rate); ++i) {
        const float t = float(i) / kC2Rate;
        const float x = noise.Next();
        low += 0.5f * (x - low);
        v.push_back(0.8f * (x - low) * std::exp(-t / 0.018f) * std::min(1.0f, float(i) / 4.0f));
    }
    return {"hat", ToBytes(v), 24};
}

// Notes and patterns

// Instruments: 1 lead, 2 bass, 3 pluck, 4 kick, 5 snare, 6 hat.
enum { kLead = 1, kBass, kPluck, kKick, kSnare, kHat };

const int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                          428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                          214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// MIDI number of a name like "C5" or "G#4".
int Midi(const std::string& name)
{
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                             {'G', 7}, {'A', 9}, {'B', 11}};
    int n = base.at(name[0]);
    size_t i = 1;
    if (name[i] == '#') ++n, ++i;
    if (name[i] == 'b') --n, ++i;
    return n + 12 * (std::stoi(name.substr(i)) + 1);
}

struct Cell {
    int sample = 0, period = 0, effect = 0, param = 0;
};

struct Pattern {
    Cell cells[64][4];
};

// Lead and pluck play C-2 as C4 (32-sample cycles), the bass as C3 (64-sample cycles).
int Period(int midi, int c2Midi)
{
    const int index = midi - c2Midi + 12;
    if (index < 0 || index > 35) {
        std::fprintf(stderr, "assetgen: note %d out of range\n", midi);
        std::exit(1);
    }
    return kPeriods[index];
}

struct Chord {
    int root;                // MIDI, in the bass register
    std::vector<int> tones;  // MIDI, around middle C
};

Chord MakeChord(const std::string& name)
{
    // "Am", "F", "E", "Dm", "G7"...: root letter, optional m.
    const bool minor = name.size() > 1 && name[1] == 'm';
    int root = Midi(name.substr(0, 1) + "2");
    if (root < Midi("C2") + 2) root += 12;  // keep C and D bass notes out of the basement
    const int third = minor ? 3 : 4;
    std::vector<int> tones;
    for (int iv : {0, third, 7}) {
        int t = root + iv;
        while (t < Midi("G3")) t += 12;
        while (t > Midi("E4") + 7) t -= 12;
        tones.push_back(t);
    }
    std::sort(tones.begin(), tones.end());
    return {root, tones};
}

struct Section {
    std::string chords;  // four chord names
    std::string melody;  // 32 eighth-note tokens: a note, "-" to hold, "." to stop
    int drums = 0;       // 0 full beat, 1 with a fill at the end, 2 light
};

struct Song {
    int bpm;
    std::vector<Section> sections;
    std::vector<int> order;
    int leadVolume, pluckVolume;
};

void Put(Cell& c, int sample, int period, int effect = 0, int param = 0)
{
    c.sample = sample, c.period = period, c.effect = effect, c.param = param;
}

Pattern Compose(const Section& s, int pluckVolume)
{
    Pattern p{};
    std::istringstream chordStream(s.chords), melodyStream(s.melody);
    std::vector<Chord> chords;
    for (std::string name; chordStream >> name;) chords.push_back(MakeChord(name));
    std::vector<std::string> tokens;
    for (std::string t; melodyStream >> t;) tokens.push_back(t);
    if (chords.size() != 4 || tokens.size() != 32) {
        std::fprintf(stderr, "assetgen: a section needs 4 chords and 32 eighths\n");
        std::exit(1);
    }
    for (int i = 0; i < 32; ++i) {
        const std::string& t = tokens[size_t(i)];
        Cell& c = p.cells[i * 2][0];
        if (t == ".") Put(c, 0, 0, 0xC, 0);
        else if (t == "-") Put(c, 0, 0, 0xA, 0x01);  // a held note fades a little, like a voice
        else Put(c, kLead, Period(Midi(t), 60));
    }
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& ch = chords[size_t(bar)];
        const int row = bar * 16;
        // Bass: root, octave and fifth in a walking eighth-note figure.
        const int bass[8] = {0, -1, 12, 0, -1, 0, 7, 12};
        for (int e = 0; e < 8; ++e)
            if (bass[e] >= 0) Put(p.cells[row + e * 2][1], kBass, Period(ch.root + bass[e], 48));
        // Broken chord, low - high - middle - high.
        const int order[8] = {0, 2, 1, 2, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e)
            Put(p.cells[row + e * 2][2], kPluck, Period(ch.tones[size_t(order[e])], 60), 0xC, pluckVolume);
        // Drums.
        const int c2 = kPeriods[12];
        const bool fill = s.drums == 1 && bar == 3;
        for (int r = 0; r < 16; ++r) {
            Cell& d = p.cells[row + r][3];
            if (r == 0 || r == 8 || (s.drums != 2 && r == 11)) Put(d, kKick, c2);
            else if (r == 4 || r == 12 || (fill && r >= 13)) Put(d, kSnare, c2);
            else if (r % 2 == 0 && (s.drums != 2 || r % 4 == 2)) Put(d, kHat, c2);
        }
    }
    return p;
}

void PutBE16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

std::vector<uint8_t> Module(const std::string& title, const Song& song)
{
    const int cycleLead = 32, cycleBass = 64;
    const std::vector<Sample> samples = {
        Tonal("soft lead", cycleLead, {1.0f, 0.28f, 0.12f, 0.05f}, 80, 0.12f, 0.6f, 16, song.leadVolume),
        Tonal("bass", cycleBass, {1.0f, 0.42f, 0.25f, 0.14f, 0.08f, 0.05f}, 60, 0.1f, 0.55f, 8, 50),
        Tonal("pluck", cycleLead, {1.0f, 0.45f, 0.22f, 0.0f, 0.08f}, 150, 0.16f, 0.0f, 0, 64),
        Kick(), Snare(), Hat(),
    };
    std::vector<uint8_t> out(20, 0);
    std::copy(title.begin(), title.end(), out.begin());
    for (int i = 0; i < 31; ++i) {
        std::string name(22, '\0');
        int words = 0, volume = 0, loopStart = 0, loopWords = 1;
        if (i < int(samples.size())) {
            const Sample& s = samples[size_t(i)];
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
        Pattern p = Compose(song.sections[n], song.pluckVolume);
        if (n == 0) p.cells[0][3].effect = 0xF, p.cells[0][3].param = song.bpm;
        for (const auto& row : p.cells)
            for (const Cell& c : row) {
                out.push_back(uint8_t((c.sample & 0xF0) | (c.period >> 8)));
                out.push_back(uint8_t(c.period & 0xFF));
                out.push_back(uint8_t(((c.sample & 0x0F) << 4) | c.effect));
                out.push_back(uint8_t(c.param));
            }
    }
    for (const Sample& s : samples)
        for (int8_t b : s.data) out.push_back(uint8_t(b));
    return out;
}

// The game tune: A minor, 125 beats a minute, seven patterns (54 s).
Song GameSong()
{
    Song s;
    s.bpm = 125;
    s.leadVolume = 46;
    s.pluckVolume = 22;
    s.sections = {
        {"Am F C G", "A4 - C5 - E5 - D5 C5  C5 - A4 - - - F4 G4  E4 - G4 - C5 - B4 A4  B4 - - - D5 - - -", 0},
        {"Am F C G", "A4 - C5 - E5 - A5 G5  F5 - E5 - C5 - A4 -  G4 - C5 - E5 - D5 C5  B4 - G4 - - - . .", 1},
        {"F G Em Am", "A4 - A4 C5 - - F5 -  D5 - D5 B4 - - G5 -  E5 - D5 - B4 - G4 -  A4 - - - - - . .", 0},
        {"F G E Am", "C5 - F5 - E5 - C5 -  D5 - G5 - F5 - D5 -  E5 - G#5 - B5 - G#5 E5  A5 - - - E5 - C5 -", 1},
        {"Dm Am Dm E", "D5 - F5 - A5 - F5 D5  E5 - C5 - A4 - C5 E5  F5 - E5 D5 - - A4 -  G#4 - B4 - E5 - - -", 2},
        {"Am F G Am", "C5 - B4 A4 - - E5 -  F5 - E5 C5 - - A4 -  B4 - D5 - G5 - F5 D5  E5 - - - . . . .", 1},
        {"Am F C G", ". . E5 D5 C5 - A4 -  . . F5 E5 C5 - A4 -  . . G5 F5 E5 - C5 -  D5 - - - B4 - G4 -", 0},
    };
    s.order = {0, 1, 2, 3, 6, 4, 5};
    return s;
}

// The menu tune: C major, 90 beats a minute, light drums, five patterns (53 s).
Song MenuSong()
{
    Song s;
    s.bpm = 90;
    s.leadVolume = 40;
    s.pluckVolume = 20;
    s.sections = {
        {"C Am F G", "E5 - - - G5 - E5 -  C5 - - - E5 - A4 -  A4 - C5 - F5 - E5 -  D5 - - - - - . .", 2},
        {"C Am F G", "E5 - - - G5 - C5 -  B4 - A4 - E5 - - -  F5 - A5 - G5 - F5 -  E5 - D5 - - - . .", 2},
        {"F G Em Am", "A5 - G5 - F5 - C5 -  B4 - D5 - G5 - - -  G5 - E5 - B4 - E5 -  C5 - - - A4 - - -", 2},
        {"F G C C", "F5 - E5 - D5 - C5 -  D5 - E5 - F5 - D5 -  E5 - - - C5 - G4 -  C5 - - - . . . .", 2},
        {"Dm G C G", "F5 - - - A5 - F5 -  D5 - G5 - - - B4 -  C5 - E5 - G5 - E5 -  D5 - - - B4 - G4 -", 2},
    };
    s.order = {0, 1, 2, 3, 4};
    return s;
}

}  // namespace

std::vector<MusicAsset> MakeMusic()
{
    return {
        {149, Module("Quillo - play", GameSong()), "game tune, A minor, 125 bpm, 7 patterns"},
        {150, Module("Quillo - menus", MenuSong()), "menu tune, C major, 90 bpm, 5 patterns"},
    };
}

}  // namespace assetgen
