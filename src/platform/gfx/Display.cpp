/*
 * Ties the back buffer to a borrowed presenter, which Flip() and DeviceToLogical() use from a
 * successful OpenDisplay() until CloseDisplay().
 */
#include "platform/gfx/Display.h"

#include <algorithm>

#include "platform/presenter/Presenter.h"

CDisplay::CDisplay() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0)
{
    backBuffer_.Attach(pixels_.data(), kWidth, kHeight, kWidth);
}

int32_t CDisplay::SetDisplayMode(uint32_t mode)
{
    return mode == kLandscapeMode ? gfx::kOk : gfx::kInvalidArgs;
}

int32_t CDisplay::OpenDisplay(CPresenter& presenter, uint32_t /*flags*/)
{
    // Opening twice succeeds but keeps the first presenter; the new one is ignored.
    if (presenter_) return gfx::kOk;
    if (const int32_t status = presenter.Open(); status < 0) return status;
    // Stored only after Open() succeeded, so after a failure the display still counts as closed.
    presenter_ = &presenter;
    std::fill(pixels_.begin(), pixels_.end(), 0u);
    return gfx::kOk;
}

void CDisplay::CloseDisplay()
{
    if (!presenter_) return;
    presenter_->Close();
    presenter_ = nullptr;
}

int32_t CDisplay::Flip()
{
    if (!presenter_) return gfx::kFail;
    presenter_->Present(backBuffer_);
    return gfx::kOk;
}

void CDisplay::DeviceToLogical(int& x, int& y) const
{
    if (presenter_) presenter_->DeviceToLogical(x, y);
}
