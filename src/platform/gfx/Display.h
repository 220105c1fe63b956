#pragma once
// CDisplay: the 320 x 240 logical screen. Owns the back buffer that every frame is drawn into and
// hands finished frames to a presenter (the SDL window or the headless one), which it borrows
// between OpenDisplay and CloseDisplay.
//
// Threads: OpenDisplay/CloseDisplay/DeviceToLogical on the main thread; the back buffer and Flip
// belong to the thread that runs screen code.
#include <cstdint>
#include <vector>

#include "platform/gfx/Surface.h"

class CPresenter;

class CDisplay {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr uint32_t kLandscapeMode = 2;  // the only mode: 320 x 240 landscape

    CDisplay();

    int32_t SetDisplayMode(uint32_t mode);
    // Opens the presenter (its failure code is answered) and clears the back buffer to black.
    int32_t OpenDisplay(CPresenter& presenter, uint32_t flags);
    void CloseDisplay();
    bool IsOpen() const { return presenter_ != nullptr; }

    CSurface& BackBuffer() { return backBuffer_; }
    // Hands the back buffer to the presenter. The buffer keeps its content.
    int32_t Flip();
    void DeviceToLogical(int& x, int& y) const;

private:
    std::vector<uint32_t> pixels_;
    CSurface backBuffer_;  // attached to pixels_
    CPresenter* presenter_ = nullptr;
};
