#pragma once
// CPenListener: sees every raw stylus event of the screen it is registered with, before the
// screen's own handling. Types: 1 down, 2 up, 3 move; logical coordinates; the tick the event
// was queued at. A listener is part of an element the screen holds, so the screen takes no
// reference for it.
#include <cstdint>

class CPenListener {
public:
    virtual ~CPenListener() = default;
    virtual void OnPen(int type, int x, int y, uint32_t tick) = 0;
};
