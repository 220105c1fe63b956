#include "platform/audio/Audio.h"

#include <cstdlib>

#include "platform/audio/MixerAudio.h"
#include "platform/audio/NullAudio.h"

namespace {
CAudio* installed = nullptr;
}  // namespace

int CAudio::EffectsPlaying(const CAudioSample* only) const
{
    int count = 0;
    for (int channel = 0; channel < EffectChannels(); ++channel) {
        const CAudioSample* playing = EffectOn(channel);
        count += playing && (!only || playing == only);
    }
    return count;
}

namespace audio {

CAudio& Current()
{
    // Lives until the program's static objects go, closing the device once more if still open.
    static CMixerAudio mixer;
    return installed ? *installed : mixer;
}

void Use(CAudio* audio) { installed = audio; }

void UseNullUnlessDriverNamed()
{
    static CNullAudio silent;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    Use(driver && *driver ? nullptr : &silent);
}

}  // namespace audio
