#include "app/GameApp.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr int kWidth = 320;
constexpr int kHeight = 240;
}  // namespace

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
    // Headless runs play thousands of frames a second: build the pattern once, copy it per frame.
    static const std::vector<uint32_t> pattern = [] {
        std::vector<uint32_t> p(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) p[static_cast<size_t>(y) * kWidth + x] = TestPattern(x, y);
        return p;
    }();
    const int width = std::min(backBuffer.GetWidth(), kWidth);
    const int height = std::min(backBuffer.GetHeight(), kHeight);
    uint32_t* row = backBuffer.Pixels();
    for (int y = 0; y < height; ++y, row += backBuffer.Pitch())
        std::memcpy(row, &pattern[static_cast<size_t>(y) * kWidth], static_cast<size_t>(width) * 4);

    const int mx = markX_.load(), my = markY_.load();
    for (int y = std::max(0, my - 2); y <= std::min(height - 1, my + 2); ++y)
        for (int x = std::max(0, mx - 2); x <= std::min(width - 1, mx + 2); ++x)
            backBuffer.Pixels()[y * backBuffer.Pitch() + x] = 0xFFFFFFu;
    return 0;
}

int32_t CGameApp::OnStylusDown(int x, int y)
{
    markX_ = x;
    markY_ = y;
    return 0;
}
