#include "platform/presenter/WindowPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "platform/gfx/Display.h"

// The game takes these two key codes as their ASCII control codes (text entry).
static_assert(SDLK_BACKSPACE == 8 && SDLK_RETURN == 13);

namespace {
constexpr int kW = CDisplay::kWidth;
constexpr int kH = CDisplay::kHeight;
// Without a display SDL falls back to drivers that show nothing; a player would face a game
// running invisibly. They are taken only when asked for by name (SDL_VIDEODRIVER).
bool HasRealDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string name = driver;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return (name != "offscreen" && name != "dummy") || (requested && *requested);
}
}  // namespace

Letterbox FitLetterbox(int width, int height)
{
    Letterbox box;
    box.scale = std::max(1, std::min(width / kW, height / kH));
    box.left = (width - kW * box.scale) / 2;
    box.top = (height - kH * box.scale) / 2;
    return box;
}

void MapToLogical(const Letterbox& box, float outputPerDevice, int& x, int& y)
{
    const auto map = [&](int device, int offset) {
        const int shifted = static_cast<int>(static_cast<float>(device) * outputPerDevice) - offset;
        // Floor division, so the left and top letterbox map below 0 rather than onto column 0.
        return shifted >= 0 ? shifted / box.scale : -((-shifted + box.scale - 1) / box.scale);
    };
    x = map(x, box.left);
    y = map(y, box.top);
}

CWindowPresenter::CWindowPresenter(WindowOptions options)
    : options_(std::move(options)), pending_(static_cast<size_t>(kW) * kH, 0u)
{
    options_.scale = std::max(1, options_.scale);
}

CWindowPresenter::~CWindowPresenter()
{
    Close();
    // SDL keeps some process-wide helpers (D-Bus) until SDL_Quit; once no part of SDL is in use
    // any more (the sound service closes before this), let them go.
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

int32_t CWindowPresenter::Open()
{
    // A full-screen game that minimises itself when another window takes the focus would pause
    // for the player; keep it up.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return presenter::kNoVideo;
    videoStarted_ = true;
    if (!HasRealDisplay()) {
        Close();
        return presenter::kNoVideo;
    }
    wakeEvent_ = SDL_RegisterEvents(1);

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               kW * options_.scale, kH * options_.scale, flags);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     kW, kH);
    if (!texture_ || wakeEvent_ == static_cast<uint32_t>(-1)) {
        Close();
        return presenter::kNoWindow;
    }
    SDL_SetWindowMinimumSize(window_, kW, kH);
    // Typed text reaches a focused text box; the game ignores it everywhere else.
    SDL_StartTextInput();
    std::fill(pending_.begin(), pending_.end(), 0u);
    hasPending_ = true;
    UploadPending();
    return 0;
}

void CWindowPresenter::Close()
{
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void CWindowPresenter::Present(const CSurface& frame)
{
    assert(frame.GetWidth() == kW && frame.GetHeight() == kH);
    {
        std::lock_guard lock(handOver_);
        const uint32_t* row = frame.Pixels();
        for (int y = 0; y < kH; ++y, row += frame.Pitch())
            std::memcpy(&pending_[static_cast<size_t>(y) * kW], row, kW * 4);
        hasPending_ = true;
    }
    Wake();
}

void CWindowPresenter::Wake()
{
    // One wake event in the queue is enough; the main thread always takes the newest frame.
    if (wakePosted_.exchange(true) || !videoStarted_) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    if (SDL_PushEvent(&event) != 1) wakePosted_ = false;
}

void CWindowPresenter::DeviceToLogical(int& x, int& y) const { MapToLogical(box_, deviceToOutput_, x, y); }

void CWindowPresenter::PumpEvents(CWindowEvents& sink, uint32_t timeoutMs)
{
    if (!window_) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(timeoutMs))) {
        HandleEvent(event, sink);
        while (SDL_PollEvent(&event)) HandleEvent(event, sink);
    }
    UploadPending();
}

void CWindowPresenter::HandleEvent(const SDL_Event& event, CWindowEvents& sink)
{
    switch (event.type) {
    case SDL_QUIT:
        sink.OnCloseRequest();
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11) {
            if (!event.key.repeat) ToggleFullscreen();
            break;
        }
        // The keypad's Enter counts as Return, so either confirms a text entry.
        sink.OnKeyDown(static_cast<uint32_t>(event.key.keysym.sym == SDLK_KP_ENTER ? SDLK_RETURN
                                                                                  : event.key.keysym.sym),
                       event.key.repeat != 0);
        break;
    case SDL_TEXTINPUT:
        sink.OnTextInput(event.text.text);
        break;
    case SDL_KEYUP:
        if (event.key.keysym.sym != SDLK_F11) sink.OnKeyUp(static_cast<uint32_t>(event.key.keysym.sym));
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) sink.OnPenDown(event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) sink.OnPenUp(event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.state & SDL_BUTTON_LMASK) sink.OnPenMove(event.motion.x, event.motion.y);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            Redraw();
        break;
    default:
        if (event.type == wakeEvent_) wakePosted_ = false;
        break;
    }
}

void CWindowPresenter::UploadPending()
{
    {
        std::lock_guard lock(handOver_);
        if (!hasPending_ || !texture_) return;
        SDL_UpdateTexture(texture_, nullptr, pending_.data(), kW * 4);
        hasPending_ = false;
    }
    Redraw();
}

void CWindowPresenter::Redraw()
{
    if (!renderer_) return;
    int outW = 0, outH = 0, winW = 0, winH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_GetWindowSize(window_, &winW, &winH);
    box_ = FitLetterbox(outW, outH);
    deviceToOutput_ = winW > 0 ? static_cast<float>(outW) / static_cast<float>(winW) : 1.0f;

    const SDL_Rect dest{box_.left, box_.top, kW * box_.scale, kH * box_.scale};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
}

void CWindowPresenter::ToggleFullscreen()
{
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Redraw();
}

void CWindowPresenter::Raise()
{
    if (!window_) return;
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

void CWindowPresenter::ShowError(const std::string& text)
{
    // Fails quietly when there is no window system; the text is on stderr already.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), window_);
}
