// Checks the shipped resources against the catalogue the game relies on: every picture and font
// with its type and exact size, the font strips' marker rows, the alpha masks, the effects'
// WAVE format and the modules' format, length and playability.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/DecodedPicture.h"
#include "support/SoundFixtures.h"

namespace fs = std::filesystem;

namespace {

const fs::path kResources = QUILLO_SOURCE_RESOURCES;

std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

using testsupport::Picture;

bool Decode(const fs::path& path, Picture& out) { return testsupport::DecodePicture(path.string(), out); }

struct PictureCase {
    int id;
    const char* type;  // "GIF" or "JPEG"
    int width, height;
};

const PictureCase kPictures[] = {
    {104, "GIF", 13, 25},   {105, "GIF", 13, 25},   {106, "GIF", 13, 25},   {107, "GIF", 13, 25},
    {108, "GIF", 76, 90},   {109, "GIF", 30, 58},   {110, "GIF", 30, 58},   {111, "GIF", 30, 58},
    {112, "GIF", 30, 58},   {119, "JPEG", 139, 36}, {120, "JPEG", 139, 36}, {121, "JPEG", 139, 36},
    {123, "GIF", 1150, 17}, {126, "GIF", 15, 15},   {127, "GIF", 1140, 13}, {128, "GIF", 22, 11},
    {129, "GIF", 36, 22},   {130, "GIF", 36, 22},   {131, "GIF", 13, 22},   {132, "GIF", 2974, 31},
    {135, "GIF", 3013, 16}, {139, "GIF", 1215, 15}, {141, "GIF", 48, 4},    {142, "GIF", 7, 10},
    {143, "GIF", 22, 11},   {144, "JPEG", 320, 240}, {145, "JPEG", 320, 240}, {169, "JPEG", 320, 240},
    {167, "GIF", 320, 150},
};
const int kFonts[] = {123, 127, 132, 139};
const int kEffects[] = {124, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 168};
const int kModules[] = {149, 150};

fs::path PicturePath(const PictureCase& c)
{
    return kResources / "pictures" / (std::to_string(c.id) + (std::string(c.type) == "GIF" ? ".gif" : ".jpg"));
}

const PictureCase& Find(int id)
{
    for (const PictureCase& c : kPictures)
        if (c.id == id) return c;
    std::abort();
}

}  // namespace

// Pictures

TEST(Catalogue, EveryPictureHasItsTypeAndSize)
{
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.id);
        const std::vector<uint8_t> bytes = ReadFile(PicturePath(c));
        ASSERT_GE(bytes.size(), 4u) << "missing " << PicturePath(c);
        if (std::string(c.type) == "GIF")
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "GIF8");
        else
            EXPECT_TRUE(bytes[0] == 0xFF && bytes[1] == 0xD8) << "not a JPEG";
        Picture p;
        ASSERT_TRUE(Decode(PicturePath(c), p)) << IMG_GetError();
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
    }
}

TEST(Catalogue, NothingShippedOutsideTheCatalogue)
{
    std::set<std::string> expected;
    for (const PictureCase& c : kPictures) expected.insert(fs::relative(PicturePath(c), kResources).string());
    for (int id : kEffects) expected.insert("sounds/" + std::to_string(id) + ".wav");
    for (int id : kModules) expected.insert("music/" + std::to_string(id) + ".mod");
    std::set<std::string> found;
    for (const char* dir : {"pictures", "sounds", "music"})
        for (const auto& entry : fs::directory_iterator(kResources / dir))
            found.insert(fs::relative(entry.path(), kResources).string());
    EXPECT_EQ(found, expected);
}

// The strip format: 96 markers in row 0 (the colour of (0, 0)), the key colour (the colour of
// (0, 4)) everywhere else in row 0, and the marker colour nowhere in the ink.
TEST(Catalogue, FontStripsParseIntoTheirNinetyFiveCharacters)
{
    for (int id : kFonts) {
        SCOPED_TRACE(id);
        Picture p;
        ASSERT_TRUE(Decode(PicturePath(Find(id)), p));
        const uint32_t marker = p.At(0, 0), key = p.At(0, 4);
        ASSERT_NE(marker, key);
        std::vector<int> starts;
        for (int x = 0; x < p.width; ++x) {
            if (p.At(x, 0) == marker) starts.push_back(x);
            else EXPECT_EQ(p.At(x, 0), key) << "row 0, column " << x;
        }
        ASSERT_EQ(starts.size(), 96u);
        // Every glyph is at least one column wide, so no two markers touch; the space has no ink.
        for (size_t k = 0; k + 1 < starts.size(); ++k) EXPECT_GE(starts[k + 1] - starts[k], 1);
        for (int x = starts[0]; x < starts[1]; ++x)
            for (int y = 1; y < p.height; ++y) EXPECT_EQ(p.At(x, y), key) << "ink in the space glyph";
        // Visible characters have ink; the marker colour never appears below row 0.
        int inked = 0;
        for (size_t k = 1; k < 95; ++k) {
            bool ink = false;
            for (int x = starts[k]; x < starts[k + 1]; ++x)
                for (int y = 1; y < p.height; ++y) ink = ink || p.At(x, y) != key;
            inked += ink;
        }
        EXPECT_EQ(inked, 94);
        for (int y = 1; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) ASSERT_NE(p.At(x, y), marker) << x << "," << y;
    }
}

// Pictures drawn with an alpha mask carry it, grey, directly below the colour rectangle.
TEST(Catalogue, MasksAreGreyAndCoverTheirPictures)
{
    struct MaskCase {
        int id, colourHeight;
    };
    const MaskCase cases[] = {{104, 12}, {105, 12}, {106, 12}, {107, 12}, {109, 29},
                              {110, 29}, {111, 29}, {112, 29}, {135, 8}};
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.id);
        Picture p;
        ASSERT_TRUE(Decode(PicturePath(Find(c.id)), p));
        int opaque = 0, clear = 0;
        for (int y = c.colourHeight; y < 2 * c.colourHeight; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint32_t m = p.At(x, y);
                const uint32_t r = m >> 16, g = (m >> 8) & 0xFF, b = m & 0xFF;
                ASSERT_TRUE(r == g && g == b) << "not grey at " << x << "," << y;
                opaque += r == 255;
                clear += r == 0;
            }
        EXPECT_GT(opaque, 0);
        if (c.id != 135) { EXPECT_GT(clear, 0) << "a ball needs transparent corners"; }
    }
}

// Colour-keyed pictures: the key pixel the game reads must be background, not part of the
// drawing, and each two-state button shows two different frames.
TEST(Catalogue, KeyPixelsAreBackground)
{
    struct KeyCase {
        int id, keyX, keyY, probeX, probeY;  // probe: a pixel inside the drawing
    };
    const KeyCase cases[] = {{131, 0, 19, 6, 6}, {130, 0, 0, 6, 6}, {129, 0, 0, 6, 6},
                             {167, 0, 0, -1, -1}, {109, 0, 0, 15, 14}};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.id);
        Picture p;
        ASSERT_TRUE(Decode(PicturePath(Find(c.id)), p));
        const uint32_t key = p.At(c.keyX, c.keyY);
        if (c.probeX >= 0) { EXPECT_NE(p.At(c.probeX, c.probeY), key); }
        int keyed = 0;
        for (uint32_t px : p.pixels) keyed += px == key;
        EXPECT_GT(keyed, 0);
        EXPECT_LT(keyed, int(p.pixels.size()));
    }
    for (int id : {129, 130, 143}) {
        Picture p;
        ASSERT_TRUE(Decode(PicturePath(Find(id)), p));
        const int half = p.width / 2;
        bool differ = false;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < half; ++x) differ = differ || p.At(x, y) != p.At(x + half, y);
        EXPECT_TRUE(differ) << id << ": both frames alike";
    }
}

TEST(Catalogue, TheGameBackgroundKeepsItsCaptionsAndFramesTwoPixelsOffItsEdges)
{
    Picture p;
    ASSERT_TRUE(Decode(PicturePath(Find(169)), p));
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 240);
    // The background is a dark gradient; gold captions and light frame lines are far brighter.
    const auto drawn = [&](int x, int y) {
        const uint32_t px = p.At(x, y);
        return (px >> 16 & 0xFF) + (px >> 8 & 0xFF) + (px & 0xFF) > 200;
    };
    std::vector<std::string> onEdges;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool edge = x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2;
            if (edge && drawn(x, y)) onEdges.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    EXPECT_TRUE(onEdges.empty()) << onEdges.size() << " drawn pixels on the edges, the first at " << onEdges.front();
}

namespace {
int Brightness(uint32_t px) { return int(px >> 16 & 0xFF) + int(px >> 8 & 0xFF) + int(px & 0xFF); }

// Runs of bright pixels met going down column x from y0 to y1 (exclusive).
int LightLines(const Picture& p, int x, int y0, int y1)
{
    int lines = 0;
    bool inLine = false;
    for (int y = y0; y < y1; ++y) {
        const bool light = Brightness(p.At(x, y)) > 230;
        lines += light && !inLine;
        inLine = light;
    }
    return lines;
}
}  // namespace

// The best-score field's frame is drawn whole: below its straight part, going down from inside
// the field, one finds the field's bottom line and then, past a dark row, the board's frame.
TEST(Catalogue, TheBestScoreFieldIsNotHiddenUnderTheBoard)
{
    Picture p;
    ASSERT_TRUE(Decode(PicturePath(Find(169)), p));
    std::vector<int> hidden;
    for (int x = 166; x <= 220; ++x)
        if (LightLines(p, x, 22, 40) != 2) hidden.push_back(x);
    EXPECT_TRUE(hidden.empty()) << hidden.size() << " columns of the field's bottom edge hidden, the first at x "
                                << hidden.front();
}

// The help picture: the rules, three rows of keyboard shortcuts (the keys in gold, what they do
// in the text colour) and the licence line in gold, each a band of text between empty rows.
TEST(Catalogue, TheHelpPictureListsTheShortcutsAndTheLicence)
{
    Picture p;
    ASSERT_TRUE(Decode(PicturePath(Find(167)), p));
    const uint32_t key = p.At(0, 0);
    const auto gold = [](uint32_t px) { return (px >> 16 & 0xFF) > 200 && (px & 0xFF) < 120; };
    const auto ink = [](uint32_t px) { return Brightness(px) > 640; };
    struct Band {
        int top, bottom;
        int gold = 0, ink = 0;
    };
    std::vector<Band> bands;
    for (int y = 0; y < p.height; ++y) {
        Band row{y, y};
        bool drawn = false;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t px = p.At(x, y);
            drawn = drawn || px != key;
            row.gold += gold(px);
            row.ink += ink(px);
        }
        if (!drawn) continue;
        if (bands.empty() || bands.back().bottom < y - 1) bands.push_back(row);
        Band& band = bands.back();
        band.bottom = y;
        band.gold += row.gold;
        band.ink += row.ink;
    }
    ASSERT_EQ(bands.size(), 11u) << "seven lines of rules, three of shortcuts, the licence";
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(bands[i].gold, 0) << "rule " << i;
    for (size_t i = 7; i < 10; ++i) {
        EXPECT_GT(bands[i].gold, 20) << "keys in shortcut row " << i - 7;
        EXPECT_GT(bands[i].ink, 20) << "what they do in shortcut row " << i - 7;
    }
    EXPECT_GT(bands[10].gold, 50);
    EXPECT_EQ(bands[10].ink, 0) << "the licence line is all gold";
}

// Effects

TEST(Catalogue, EffectsAreShortCleanMono16Bit8000HzWaves)
{
    for (int id : kEffects) {
        SCOPED_TRACE(id);
        const std::vector<uint8_t> b = ReadFile(kResources / "sounds" / (std::to_string(id) + ".wav"));
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(Le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
        ASSERT_EQ(std::string(b.begin() + 12, b.begin() + 16), "fmt ") << "fmt must be the first chunk";
        EXPECT_EQ(Le16(b, 20), 1) << "PCM";
        EXPECT_EQ(Le16(b, 22), 1) << "mono";
        EXPECT_EQ(Le32(b, 24), 8000u);
        EXPECT_EQ(Le32(b, 28), 16000u);
        EXPECT_EQ(Le16(b, 32), 2);
        EXPECT_EQ(Le16(b, 34), 16);
        // Find the data chunk after fmt.
        size_t at = 20 + Le32(b, 16);
        while (at + 8 <= b.size() && std::string(b.begin() + long(at), b.begin() + long(at) + 4) != "data")
            at += 8 + Le32(b, at + 4);
        ASSERT_LE(at + 8, b.size()) << "no data chunk";
        const size_t bytes = Le32(b, at + 4);
        ASSERT_EQ(at + 8 + bytes, b.size());
        const size_t n = bytes / 2;
        ASSERT_GT(n, 80u);
        EXPECT_LT(n, 8000u * 3) << "effects are short";
        const auto sample = [&](size_t i) { return int16_t(Le16(b, at + 8 + 2 * i)); };
        int peak = 0;
        for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(sample(i))));
        EXPECT_GT(peak, 8000) << "too quiet";
        // No click: it starts and ends at silence.
        EXPECT_LT(std::abs(int(sample(0))), 200);
        EXPECT_LT(std::abs(int(sample(n - 1))), 200);
    }
}

// Modules

namespace {

std::vector<uint8_t> ModuleFile(int id) { return ReadFile(kResources / "music" / (std::to_string(id) + ".mod")); }

// One sample slot of a module's header.
struct Instrument {
    std::string name;
    size_t words = 0;
};

std::vector<Instrument> Instruments(const std::vector<uint8_t>& b)
{
    std::vector<Instrument> out;
    for (size_t s = 0; s < 31; ++s) {
        const size_t header = 20 + s * 30;
        const char* name = reinterpret_cast<const char*>(&b[header]);
        out.push_back({std::string(name, strnlen(name, 22)), Be16(b, header + 22)});
    }
    return out;
}

// What one channel plays in a pattern, apart from pitch: the rows where notes start and the
// instrument each starts, a chord sample's major or minor left out (a held chord is the same
// figure whatever the harmony).
std::string Figure(const std::vector<uint8_t>& b, const std::vector<Instrument>& instruments, int pattern, int channel)
{
    std::string figure;
    for (size_t row = 0; row < 64; ++row) {
        const size_t cell = 1084 + size_t(pattern) * 1024 + row * 16 + size_t(channel) * 4;
        const int sample = (b[cell] & 0xF0) | b[cell + 2] >> 4;
        if (sample == 0) continue;
        std::string kind = instruments[size_t(sample - 1)].name;
        for (const char* quality : {" major", " minor"})
            if (kind.size() > 6 && kind.compare(kind.size() - 6, 6, quality) == 0) kind.resize(kind.size() - 6);
        figure += std::to_string(row) + ":" + kind + " ";
    }
    return figure;
}

}  // namespace

TEST(Catalogue, ModulesAreFourChannelProTrackerTunesOfAtLeastTwoMinutes)
{
    for (int id : kModules) {
        SCOPED_TRACE(id);
        const std::vector<uint8_t> b = ModuleFile(id);
        ASSERT_GT(b.size(), 1084u);
        EXPECT_EQ(std::string(b.begin() + 1080, b.begin() + 1084), "M.K.");
        int patterns = 0;
        for (int i = 0; i < 128; ++i) patterns = std::max(patterns, b[952 + size_t(i)] + 1);
        size_t sampleBytes = 0;
        for (int s = 0; s < 31; ++s) {
            const size_t header = 20 + size_t(s) * 30;
            const size_t words = Be16(b, header + 22), loopStart = Be16(b, header + 26), loopWords = Be16(b, header + 28);
            EXPECT_LE(b[header + 25], 64) << "volume of sample " << s + 1;
            if (loopWords > 1) { EXPECT_LE(loopStart + loopWords, words) << "loop of sample " << s + 1; }
            sampleBytes += words * 2;
        }
        EXPECT_EQ(b.size(), 1084 + size_t(patterns) * 1024 + sampleBytes) << "4 channels: 1024 bytes a pattern";
        // Without jumps the order list is played once through before the tune starts over.
        EXPECT_GE(soundtest::ModuleSeconds(b), 120.0);
    }
}

// The tunes change as they go: the bass and the accompaniment each play at least three
// different figures over the order list, and the two tunes have at least eight instruments
// between them.
TEST(Catalogue, ModulesChangeTheirPartsAndShareNoFewerThanEightInstruments)
{
    std::set<std::string> names;
    for (int id : kModules) {
        SCOPED_TRACE(id);
        const std::vector<uint8_t> b = ModuleFile(id);
        ASSERT_GT(b.size(), 1084u);
        const std::vector<Instrument> instruments = Instruments(b);
        int used = 0;
        for (const Instrument& i : instruments)
            if (i.words > 1) {
                ++used;
                names.insert(i.name);
            }
        EXPECT_GE(used, 6);
        for (const auto& [channel, part] : {std::pair{1, "bass"}, std::pair{2, "accompaniment"}}) {
            std::set<std::string> figures;
            for (int o = 0; o < b[950]; ++o) figures.insert(Figure(b, instruments, b[952 + size_t(o)], channel));
            EXPECT_GE(figures.size(), 3u) << part;
        }
    }
    EXPECT_GE(names.size(), 8u);
}

TEST(Catalogue, ModulesLoadInTheMixer)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    EXPECT_NE(Mix_Init(MIX_INIT_MOD) & MIX_INIT_MOD, 0) << Mix_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    for (int id : kModules) {
        const fs::path path = kResources / "music" / (std::to_string(id) + ".mod");
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_NE(music, nullptr) << id << ": " << Mix_GetError();
        if (!music) continue;
        EXPECT_EQ(Mix_GetMusicType(music), MUS_MOD) << id;
        EXPECT_EQ(Mix_PlayMusic(music, 1), 0) << id;
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
    for (int id : kEffects) {
        const fs::path path = kResources / "sounds" / (std::to_string(id) + ".wav");
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        EXPECT_NE(chunk, nullptr) << id << ": " << Mix_GetError();
        if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}
