// Loading a shipped tune for the 48 kHz output, what the game pays when the menus start and when
// a game screen is made: the player finds the loop end on a copy rendered without interpolation,
// then loads the copy it plays. Beside it, the outside anchor: libmodplug rendering the whole
// tune at the heard settings (8-tap FIR), which is what finding the loop end used to cost.
#include <benchmark/benchmark.h>
#include <libmodplug/modplug.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace {

std::string TunePath(int64_t id) { return std::string(QUILLO_SOURCE_RESOURCES) + "/music/" + std::to_string(id) + ".mod"; }

void BM_LoadShippedTune(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    CAudio& audio = audio::Current();
    if (!audio.Open(48000, 8, 1024)) {
        state.SkipWithError("no audio output");
        return;
    }
    const std::string path = TunePath(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<CAudioModule> module = audio.LoadModule(path);
        if (!module) state.SkipWithError("the tune did not load");
        benchmark::DoNotOptimize(module.get());
    }
    audio.Close();
}
BENCHMARK(BM_LoadShippedTune)->Arg(149)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_RenderWholeTuneWithFir(benchmark::State& state)
{
    std::ifstream in(TunePath(state.range(0)), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ModPlug_Settings settings;
    ModPlug_GetSettings(&settings);
    settings.mFlags = MODPLUG_ENABLE_OVERSAMPLING;
    settings.mChannels = 2;
    settings.mBits = 16;
    settings.mFrequency = 48000;
    settings.mResamplingMode = MODPLUG_RESAMPLE_FIR;
    settings.mLoopCount = 0;
    ModPlug_SetSettings(&settings);
    std::vector<int16_t> buffer(8192);
    for (auto _ : state) {
        ModPlugFile* file = ModPlug_Load(bytes.data(), static_cast<int>(bytes.size()));
        if (!file) {
            state.SkipWithError("the tune did not load");
            break;
        }
        while (ModPlug_Read(file, buffer.data(), static_cast<int>(buffer.size() * sizeof(int16_t))) > 0) {
        }
        benchmark::DoNotOptimize(buffer.data());
        ModPlug_Unload(file);
    }
}
BENCHMARK(BM_RenderWholeTuneWithFir)->Arg(149)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace
