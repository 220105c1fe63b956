#pragma once
// CSoundEffect: one effect loaded from a WAVE resource (a RIFF WAVE file: "fmt " chunk first,
// mono, 8- or 16-bit PCM or 4-bit Microsoft ADPCM). A resource that is missing or breaks these
// rules (its data chunk whole), or one loaded while the sound service is closed, gives an effect
// without a sample, which plays nothing; a file that fails is said once on stderr.
//
// Created with a count of 0 by the effect cache, which holds the reference. Destroying any
// effect stops every playing effect, not only this one. Screen-code thread only.
#include <cstdint>
#include <memory>

#include "core/RefObject.h"
#include "core/WString.h"
#include "platform/audio/Audio.h"

class CSoundEffect : public CRefObject {
public:
    CSoundEffect(uint32_t resourceId, const char16_t* resourceType);
    ~CSoundEffect() override;

    uint32_t ResourceId() const { return resourceId_; }
    const CWString& ResourceType() const { return resourceType_; }
    // The decoded sample in the output's format; null when loading failed.
    const CAudioSample* Sample() const { return sample_.get(); }

private:
    uint32_t resourceId_;
    CWString resourceType_;
    std::unique_ptr<CAudioSample> sample_;
};
