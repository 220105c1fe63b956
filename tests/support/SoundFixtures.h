#pragma once
// Test fixtures for the sound service: sound files written into a temporary resource folder,
// and the choice of SDL's audio driver for one test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace soundtest {

using Bytes = std::vector<uint8_t>;

// A RIFF WAVE file at 8000 Hz with the given format fields around `data`.
Bytes WaveFile(uint16_t format, uint16_t channels, uint16_t bits, const Bytes& data);
// Mono 16-bit PCM at 8000 Hz: a sine of `hz` for `ms` milliseconds.
Bytes SineWave(int hz, int ms, int amplitude);
// A four-channel "M.K." module named `title` that holds one looped square-wave note on its
// first channel for as long as it plays.
Bytes TinyModule(const std::string& title);

// Loudness of recorded samples [from, to) (to is capped at the end): root mean square, and the
// largest magnitude. Both are 0 for an empty range.
double Rms(const std::vector<int16_t>& samples, size_t from, size_t to);
int Peak(const std::vector<int16_t>& samples, size_t from, size_t to);
// RMS as dB below full scale (32768); -inf for silence.
double Dbfs(double rms);
// The share of the energy of samples [from, to) above `hz`, from the averaged power spectrum of
// Hann-windowed blocks of 4096 samples at `rate` (0 when the range holds no whole block).
double ShareAbove(const std::vector<int16_t>& samples, size_t from, size_t to, int rate, double hz);

// A fresh resource folder (sounds/, music/) made current for the test's lifetime; the previous
// folder is restored and this one removed afterwards.
class CTempResources {
public:
    CTempResources();
    ~CTempResources();
    CTempResources(const CTempResources&) = delete;
    CTempResources& operator=(const CTempResources&) = delete;

    void AddEffect(int id, const Bytes& wave) const;
    void AddModule(int id, const Bytes& module) const;
    const std::string& Dir() const { return dir_; }

private:
    testsupport::CTempDir folder_;
    std::string dir_;
    std::string savedDir_;
};

// Seconds from a module's start to the end of its order list (where it loops), following the
// speed and tempo commands of its patterns; -1 when the order list names a missing pattern or
// a pattern jumps, which would make the length depend on the replayer.
double ModuleSeconds(const Bytes& module);

// Sets SDL_AUDIODRIVER (and, for the disk driver, its output file and write pace) until the
// end of the scope. Takes effect at the next OpenSound. The disk driver waits diskDelayMs after
// each buffer; 0 renders as fast as the mixer goes.
class CAudioDriver {
public:
    explicit CAudioDriver(const char* driver, const std::string& diskFile = {}, int diskDelayMs = 1);
    ~CAudioDriver();
    CAudioDriver(const CAudioDriver&) = delete;
    CAudioDriver& operator=(const CAudioDriver&) = delete;

private:
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
    void Set(const char* name, const std::string& value);
};

void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace soundtest
