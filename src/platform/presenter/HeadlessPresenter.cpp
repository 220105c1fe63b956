/*
 * Keeps the newest frame in memory in place of a window, and turns it into a PNG on request.
 * Present overwrites one buffer and counts the call, while LastFrame hands out copies, so a
 * screenshot works on its own pixels. One mutex guards the buffer, the count and the wake flag
 * that links Wake to PumpEvents. The Sink functions form an SDL stream over a byte vector, which
 * SavePng fills before any file is written.
 */
#include "platform/presenter/HeadlessPresenter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cassert>
#include <chrono>
#include <cstring>

#include "platform/gfx/Display.h"
#include "platform/sys/WholeFile.h"

namespace {
// An SDL stream that appends to a byte vector (the vector must outlive it).
size_t SDLCALL SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
    const auto* first = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), first, first + size * count);
    // SDL expects the number of objects written, not bytes; a smaller number would signal a failed
    // write.
    return count;
}

Sint64 SDLCALL SinkSize(SDL_RWops* rw)
{
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1)->size());
}

// Only to where it is (the end): the encoder never moves back.
Sint64 SDLCALL SinkSeek(SDL_RWops* rw, Sint64 offset, int whence)
{
    const Sint64 end = SinkSize(rw);
    // RW_SEEK_CUR and RW_SEEK_END mean the same here, as the position is always the end. With 100
    // bytes held, offset 0 from either gives 100, while RW_SEEK_SET to 40 gives -1.
    const Sint64 target = whence == RW_SEEK_SET ? offset : end + offset;
    return target == end ? end : -1;
}

size_t SDLCALL SinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

int SDLCALL SinkClose(SDL_RWops* rw)
{
    SDL_FreeRW(rw);
    return 0;
}

SDL_RWops* OpenMemorySink(std::vector<uint8_t>& bytes)
{
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = SinkSize;
    rw->seek = SinkSeek;
    rw->read = SinkRead;
    rw->write = SinkWrite;
    rw->close = SinkClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    return rw;
}
}  // namespace

CHeadlessPresenter::CHeadlessPresenter()
    : frame_(static_cast<size_t>(CDisplay::kWidth) * CDisplay::kHeight, 0u)
{
}

void CHeadlessPresenter::Present(const CSurface& frame)
{
    assert(frame.GetWidth() == CDisplay::kWidth && frame.GetHeight() == CDisplay::kHeight);
    std::lock_guard lock(mutex_);
    const uint32_t* row = frame.Pixels();
    // Pitch counts pixels, not bytes. Equal to the width, it means rows without gaps, so one copy
    // of 320 * 240 * 4 = 307200 bytes does.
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
    // The wait releases the mutex, so Present can run meanwhile. The flag makes a Wake that came
    // before the wait end it at once.
    woken_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return wake_; });
    // Several Wakes before this point count as one.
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
    // The surface below borrows these pixels, so the vector must outlive it.
    std::vector<uint32_t> pixels = LastFrame();
    SDL_Surface* xrgb = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), CDisplay::kWidth, CDisplay::kHeight, 32, CDisplay::kWidth * 4,
        SDL_PIXELFORMAT_XRGB8888);
    // The X byte is not alpha: convert so the PNG comes out opaque RGB.
    SDL_Surface* rgb = xrgb ? SDL_ConvertSurfaceFormat(xrgb, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    // Encoded in memory first: SDL's file writer does not report a write that failed.
    std::vector<uint8_t> png;
    // The final 1 makes the encoder close the stream, which frees it through SinkClose.
    const bool encoded = rgb && IMG_SavePNG_RW(rgb, OpenMemorySink(png), 1) == 0;
    if (!encoded) reason = std::string("cannot encode ") + path + ": " + SDL_GetError();
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(xrgb);
    // After a failed encoding the file is not touched and the reason above stands.
    return encoded && platform::WriteWholeFile(path, png.data(), png.size(), reason);
}
