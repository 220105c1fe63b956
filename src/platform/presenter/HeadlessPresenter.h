#pragma once
// CHeadlessPresenter: no window. Keeps a copy of the last presented frame for screenshots (black
// until the first frame). DeviceToLogical is the identity. PumpEvents only waits for Wake().
// Thread-safe.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/presenter/Presenter.h"

class CHeadlessPresenter : public CPresenter {
public:
    CHeadlessPresenter();

    int32_t Open() override { return 0; }
    void Close() override {}
    void Present(const CSurface& frame) override;
    void DeviceToLogical(int& /*x*/, int& /*y*/) const override {}
    void PumpEvents(CWindowEvents& sink, uint32_t timeoutMs) override;
    void Wake() override;
    void Raise() override {}
    void ShowError(const std::string& /*text*/) override {}

    // The last frame, 320 x 240 XRGB8888 pixels, row by row.
    std::vector<uint32_t> LastFrame() const;
    int PresentedFrames() const;
    // Writes the last frame as a 320 x 240 PNG. False (with a reason) when the file cannot be
    // written.
    bool SavePng(const std::string& path, std::string& reason) const;

private:
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    bool wake_ = false;
    std::vector<uint32_t> frame_;
    int presented_ = 0;
};
