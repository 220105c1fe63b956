#pragma once
// CMusicModule: one piece of music loaded from a PTMOD resource (a four-channel "M.K."
// ProTracker module). A missing, unreadable or cut-short resource, or one loaded while the sound
// service is closed, gives a module without data, which plays nothing; a file that fails is said
// once on stderr.
//
// Created with a count of 0 by the music cache, which holds the reference. Destroying it stops
// the music. Screen-code thread only.
#include <cstdint>
#include <memory>

#include "core/RefObject.h"
#include "core/WString.h"
#include "platform/audio/Audio.h"

class CMusicModule : public CRefObject {
public:
    CMusicModule(uint32_t resourceId, const char16_t* resourceType);
    ~CMusicModule() override;

    uint32_t ResourceId() const { return resourceId_; }
    const CWString& ResourceType() const { return resourceType_; }
    // The loaded module; null when loading failed.
    const CAudioModule* Module() const { return module_.get(); }

private:
    uint32_t resourceId_;
    CWString resourceType_;
    std::unique_ptr<CAudioModule> module_;
};
