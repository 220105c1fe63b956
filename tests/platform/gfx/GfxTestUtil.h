#pragma once
// Helpers for the graphics tests: surfaces framed by a border of known pixels (to catch writes
// and reads outside a surface), pixel patterns, temporary folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/Surface.h"

namespace gfxtest {

// A surface attached to the inside of a larger buffer; the frame around it keeps `border`
// pixels. A target's frame must stay untouched; a source's frame holds a colour that must never
// show up in a target.
struct Framed {
    static constexpr int kFrame = 3;
    int width, height;
    uint32_t border;
    std::vector<uint32_t> buffer;
    CSurface surface;

    Framed(int w, int h, uint32_t borderPixel, uint32_t fill)
        : width(w), height(h), border(borderPixel),
          buffer(static_cast<size_t>(Stride()) * (h + 2 * kFrame), borderPixel)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) At(x, y) = fill;
        surface.Attach(&At(0, 0), w, h, Stride());
    }
    Framed(const Framed&) = delete;

    int Stride() const { return width + 2 * kFrame; }
    // Any pixel of the buffer, frame included (x, y from -kFrame).
    uint32_t& At(int x, int y)
    {
        return buffer[static_cast<size_t>(y + kFrame) * Stride() + x + kFrame];
    }
    bool FrameIntact()
    {
        for (int y = -kFrame; y < height + kFrame; ++y)
            for (int x = -kFrame; x < width + kFrame; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < width && y < height;
                if (!inside && At(x, y) != border) return false;
            }
        return true;
    }
};

// A w x h blank surface whose pixel (x, y) is pattern(x, y).
template <typename F>
void Paint(CSurface& s, F pattern)
{
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) s.Pixels()[y * s.Pitch() + x] = pattern(x, y);
}

inline uint32_t PixelAt(const CSurface& s, int x, int y) { return s.Pixels()[y * s.Pitch() + x]; }

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillo-gfx-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(path_.empty());
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace gfxtest
