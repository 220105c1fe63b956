#pragma once
// CGameApp: the game's application object. For now its frame draws a fixed test pattern and a
// white 5 x 5 marker at the last stylus-down point, so screenshots show that frames and taps go
// through the whole pipeline. The screen framework replaces OnFrame and the stylus hooks.
#include <atomic>

#include "app/AppShell.h"

class CGameApp : public CAppShell {
public:
    explicit CGameApp(const AppConfig& config) : CAppShell(config) {}

    int32_t OnFrame(CSurface& backBuffer) override;
    int32_t OnStylusDown(int x, int y) override;

    // The pattern's pixel (XRGB8888) at (x, y), without the marker.
    static uint32_t TestPattern(int x, int y);

private:
    // Written by the window thread, read by the frame thread.
    std::atomic<int> markX_{-100};
    std::atomic<int> markY_{-100};
};

// The configuration the entry point fills.
AppConfig GameConfig();
