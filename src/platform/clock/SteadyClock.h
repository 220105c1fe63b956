#pragma once
// The real clock: milliseconds of the monotonic clock, truncated to 32 bits.
#include "platform/clock/Clock.h"

namespace platform {

class CSteadyClock : public CClock {
public:
    uint32_t Now() override;
    void Sleep(uint32_t ms) override;
};

}  // namespace platform
