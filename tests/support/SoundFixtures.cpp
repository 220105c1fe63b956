/*
 * Builds small sound files byte by byte, installs them in a temporary resource folder and measures
 * recorded samples. The Put helpers append fields to a growing buffer, so the order of calls is
 * the file layout. CTempResources and CAudioDriver change process-wide state, the resource folder
 * and the environment, and put it back in their destructors. The measuring functions take sample
 * ranges and keep no state.
 */
#include "support/SoundFixtures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/sys/ResourceDir.h"

namespace soundtest {
namespace {

// Low byte first, as RIFF needs; module headers use PutBe16 instead.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(v & 0xFF);
    b.push_back(v >> 8 & 0xFF);
}

void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void PutBe16(Bytes& b, uint32_t v)
{
    b.push_back(v >> 8 & 0xFF);
    b.push_back(v & 0xFF);
}

// Cuts longer text and pads shorter text with zeros, so the field takes exactly `width` bytes;
// text that fills it gets no terminator.
void PutText(Bytes& b, const std::string& s, size_t width)
{
    for (size_t i = 0; i < width; ++i) b.push_back(i < s.size() ? s[i] : 0);
}

}  // namespace

Bytes WaveFile(uint16_t format, uint16_t channels, uint16_t bits, const Bytes& data)
{
    constexpr uint32_t kRate = 8000;
    // Bytes per sample frame: 16-bit stereo gives 2 * 2 = 4. Depths under 8 bits count as one byte
    // per channel, so the division can't make it zero.
    const uint32_t blockAlign = channels * (bits < 8 ? 1 : bits / 8);
    Bytes b;
    PutText(b, "RIFF", 4);
    // Counts everything after this field: "WAVE" (4), the fmt header and body (8 + 16), the data
    // header (8) and the data. 100 data bytes give 136.
    Put32(b, 4 + 8 + 16 + 8 + static_cast<uint32_t>(data.size()));
    PutText(b, "WAVE", 4);
    PutText(b, "fmt ", 4);
    Put32(b, 16);
    Put16(b, format);
    Put16(b, channels);
    Put32(b, kRate);
    Put32(b, kRate * blockAlign);
    Put16(b, blockAlign);
    Put16(b, bits);
    PutText(b, "data", 4);
    Put32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes SineWave(int hz, int ms, int amplitude)
{
    constexpr int kRate = 8000;
    Bytes data;
    const int n = kRate * ms / 1000;
    for (int i = 0; i < n; ++i) {
        const double v = amplitude * std::sin(2 * M_PI * hz * i / kRate);
        // Going through int16_t keeps the two's complement bits of negative samples; the amplitude
        // must stay within 32767.
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    return WaveFile(1, 1, 16, data);
}

Bytes TinyModule(const std::string& title)
{
    constexpr int kSampleBytes = 32;
    Bytes b;
    PutText(b, title, 20);
    for (int s = 0; s < 31; ++s) {
        const bool used = s == 0;
        PutText(b, used ? "square" : "", 22);
        PutBe16(b, used ? kSampleBytes / 2 : 0);  // length in words
        b.push_back(0);                           // finetune
        b.push_back(used ? 64 : 0);               // volume
        PutBe16(b, 0);                            // loop start
        // A loop length of one word means no loop in this format, so the unused samples get 1
        // rather than 0.
        PutBe16(b, used ? kSampleBytes / 2 : 1);  // loop length: the whole sample
    }
    b.push_back(1);    // song length: one position
    b.push_back(127);  // restart byte
    for (int i = 0; i < 128; ++i) b.push_back(0);
    PutText(b, "M.K.", 4);
    // Pattern 0: row 0 of channel 0 starts sample 1 at period 214 (about 260 Hz here); the
    // looped sample holds it. Every other cell is empty.
    constexpr uint32_t kPeriod = 214, kSample = 1;
    // 64 rows of 4 channels with 4 bytes a cell. The first cell comes out as 00 D6 10 00: the
    // sample number is split over the high halves of bytes 0 and 2, around the 12-bit period.
    Bytes pattern(64 * 4 * 4, 0);
    pattern[0] = (kSample & 0xF0) | (kPeriod >> 8);
    pattern[1] = kPeriod & 0xFF;
    pattern[2] = (kSample & 0x0F) << 4;
    b.insert(b.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < kSampleBytes; ++i) b.push_back(i < kSampleBytes / 2 ? 96 : static_cast<uint8_t>(-96));
    return b;
}

// Adds up row times, each speed * 2.5 / bpm seconds. At the starting 6 and 125 a row lasts 0.12 s,
// so the single 64-row pattern of TinyModule gives 7.68 s.
double ModuleSeconds(const Bytes& b)
{
    constexpr size_t kOrderLength = 950, kOrders = 952, kPatterns = 1084, kPatternBytes = 1024;
    if (b.size() < kPatterns) return -1;
    size_t patterns = 0;
    // Looks at all 128 order slots, not just those within the song length.
    for (size_t i = 0; i < 128; ++i) patterns = std::max<size_t>(patterns, b[kOrders + i] + 1u);
    int speed = 6, bpm = 125;
    double seconds = 0;
    for (size_t o = 0; o < b[kOrderLength]; ++o) {
        const size_t pattern = b[kOrders + o];
        if (pattern >= patterns || b.size() < kPatterns + (pattern + 1) * kPatternBytes) return -1;
        for (size_t row = 0; row < 64; ++row) {
            for (size_t ch = 0; ch < 4; ++ch) {
                const size_t cell = kPatterns + pattern * kPatternBytes + row * 16 + ch * 4;
                const int effect = b[cell + 2] & 0x0F, param = b[cell + 3];
                if (effect == 0xB || effect == 0xD) return -1;
                // Parameters below 32 set the ticks per row, larger ones the tempo. Both stay in
                // force for later patterns, and they count for their own row because its time is
                // added after its four cells are read.
                if (effect == 0xF && param > 0) (param < 0x20 ? speed : bpm) = param;
            }
            seconds += speed * 2.5 / bpm;
        }
    }
    return seconds;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// CTempResources

CTempResources::CTempResources() : dir_(folder_.Path()), savedDir_(platform::ResourceDir())
{
    std::filesystem::create_directories(dir_ + "/sounds");
    std::filesystem::create_directories(dir_ + "/music");
    // savedDir_ was read in the initialiser list, so it holds the folder in force before this
    // call.
    platform::SetResourceDir(dir_);
}

CTempResources::~CTempResources()
{
    // Runs before the members are destroyed, so the current resource folder is switched back
    // before folder_ deletes the temporary one.
    platform::SetResourceDir(savedDir_);
}

void CTempResources::AddEffect(int id, const Bytes& wave) const
{
    WriteFile(platform::ResourcePath(id, u"WAVE"), wave);
}

void CTempResources::AddModule(int id, const Bytes& module) const
{
    WriteFile(platform::ResourcePath(id, u"PTMOD"), module);
}

// CAudioDriver

CAudioDriver::CAudioDriver(const char* driver, const std::string& diskFile, int diskDelayMs)
{
    Set("SDL_AUDIODRIVER", driver);
    if (!diskFile.empty()) {
        Set("SDL_DISKAUDIOFILE", diskFile);
        // The disk driver would otherwise pace itself to real time; a shorter wait keeps the
        // mixing order and content the same and lets the tests run fast.
        Set("SDL_DISKAUDIODELAY", std::to_string(diskDelayMs));
    }
}

CAudioDriver::~CAudioDriver()
{
    // Restoring in the order of setting is right only while each name is set once, as the
    // constructor does; a second Set of a name would leave its first override behind.
    for (const Saved& s : saved_) {
        if (s.had) setenv(s.name, s.value.c_str(), 1);
        else unsetenv(s.name);
    }
}

void CAudioDriver::Set(const char* name, const std::string& value)
{
    const char* old = std::getenv(name);
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The
    // name is kept as a pointer, so it must outlive this object; the constructor passes literals.
    saved_.push_back({name, old != nullptr, old ? old : ""});
    setenv(name, value.c_str(), 1);
}

double Rms(const std::vector<int16_t>& s, size_t from, size_t to)
{
    to = std::min(to, s.size());
    if (from >= to) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// Half of full scale, 16384, gives about -6 dB.
double Dbfs(double rms) { return 20 * std::log10(rms / 32768.0); }

namespace {
// In place, radix 2; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    // Reorders the input by bit-reversed index, with j counting up from the top bit: for 8
    // elements, 1 swaps with 4 and 3 with 6. The i < j test swaps each pair once instead of back
    // again.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Merges neighbouring transforms of half the length into ones of `len`, doubling until the
    // whole array is covered.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}
}  // namespace

double ShareAbove(const std::vector<int16_t>& s, size_t from, size_t to, int rate, double hz)
{
    constexpr size_t kBlock = 4096;
    to = std::min(to, s.size());
    std::vector<double> power(kBlock / 2 + 1, 0.0);
    std::vector<std::complex<double>> block(kBlock);
    // Blocks overlap by half, so 8192 samples give three, at 0, 2048 and 4096. A tail too short
    // for another block is left out.
    for (size_t at = from; at + kBlock <= to; at += kBlock / 2) {
        for (size_t i = 0; i < kBlock; ++i)
            block[i] = double(s[at + i]) * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / kBlock));
        Fft(block);
        // Summed without dividing by the block count, which would cancel in the final ratio.
        for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(block[k]);
    }
    double total = 0, above = 0;
    for (size_t k = 1; k < power.size(); ++k) {  // bin 0 is the offset, not sound
        total += power[k];
        // Bin k lies at k * rate / 4096 Hz. At 44100 Hz with a limit of 1000, bin 93 (about 1001
        // Hz) is the first that counts.
        if (double(k) * rate / kBlock > hz) above += power[k];
    }
    return total > 0 ? above / total : 0;
}

int Peak(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int peak = 0;
    // Widened to int first, so the magnitude of -32768 is representable.
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

}  // namespace soundtest
