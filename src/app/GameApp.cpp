#include "app/GameApp.h"

#include <cstdlib>

AppConfig GameConfig()
{
    AppConfig config;
    config.title = u"Quillo";
    config.frameRate = 30;
    config.displayFlags = 0x1000;
    config.displayMode = 2;
    config.wantDoubleClicks = 0;
    config.iconId = 9;
    return config;
}

uint32_t CGameApp::TestPattern(int x, int y)
{
    // Red grows to the right, green downwards, blue in eight vertical bands.
    const uint32_t r = static_cast<uint32_t>(x * 255 / 319);
    const uint32_t g = static_cast<uint32_t>(y * 255 / 239);
    const uint32_t b = static_cast<uint32_t>((x / 40) * 32);
    return (r << 16) | (g << 8) | b;
}

int32_t CGameApp::OnFrame(CSurface& backBuffer)
{
    const int mx = markX_.load(), my = markY_.load();
    uint32_t* row = backBuffer.Pixels();
    for (int y = 0; y < backBuffer.GetHeight(); ++y, row += backBuffer.Pitch()) {
        for (int x = 0; x < backBuffer.GetWidth(); ++x) {
            const bool mark = std::abs(x - mx) <= 2 && std::abs(y - my) <= 2;
            row[x] = mark ? 0xFFFFFFu : TestPattern(x, y);
        }
    }
    return 0;
}

int32_t CGameApp::OnStylusDown(int x, int y)
{
    markX_ = x;
    markY_ = y;
    return 0;
}
