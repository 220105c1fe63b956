#include "platform/presenter/HeadlessPresenter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cassert>
#include <chrono>
#include <cstring>

#include "platform/gfx/Display.h"

CHeadlessPresenter::CHeadlessPresenter()
    : frame_(static_cast<size_t>(CDisplay::kWidth) * CDisplay::kHeight, 0u)
{
}

void CHeadlessPresenter::Present(const CSurface& frame)
{
    assert(frame.GetWidth() == CDisplay::kWidth && frame.GetHeight() == CDisplay::kHeight);
    std::lock_guard lock(mutex_);
    const uint32_t* row = frame.Pixels();
    if (frame.Pitch() == CDisplay::kWidth) {
        std::memcpy(frame_.data(), row, frame_.size() * 4);
    } else {
        for (int y = 0; y < CDisplay::kHeight; ++y, row += frame.Pitch())
            std::memcpy(&frame_[static_cast<size_t>(y) * CDisplay::kWidth], row, CDisplay::kWidth * 4);
    }
    ++presented_;
}

void CHeadlessPresenter::PumpEvents(CWindowEvents& /*sink*/, uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    woken_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return wake_; });
    wake_ = false;
}

void CHeadlessPresenter::Wake()
{
    std::lock_guard lock(mutex_);
    wake_ = true;
    woken_.notify_all();
}

std::vector<uint32_t> CHeadlessPresenter::LastFrame() const
{
    std::lock_guard lock(mutex_);
    return frame_;
}

int CHeadlessPresenter::PresentedFrames() const
{
    std::lock_guard lock(mutex_);
    return presented_;
}

bool CHeadlessPresenter::SavePng(const std::string& path, std::string& reason) const
{
    std::vector<uint32_t> pixels = LastFrame();
    SDL_Surface* xrgb = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), CDisplay::kWidth, CDisplay::kHeight, 32, CDisplay::kWidth * 4,
        SDL_PIXELFORMAT_XRGB8888);
    // The X byte is not alpha: convert so the PNG comes out opaque RGB.
    SDL_Surface* rgb = xrgb ? SDL_ConvertSurfaceFormat(xrgb, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    const bool ok = rgb && IMG_SavePNG(rgb, path.c_str()) == 0;
    if (!ok) reason = std::string("cannot write ") + path + ": " + SDL_GetError();
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(xrgb);
    return ok;
}
