#include "platform/presenter/WindowPresenter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx/Display.h"
#include "platform/presenter/KeyCode.h"

// The game takes these two key codes as their ASCII control codes (text entry).
static_assert(SDLK_BACKSPACE == key::kBackspace && SDLK_RETURN == key::kReturn);
static_assert(SDLK_ESCAPE == key::kEscape && SDLK_SPACE == key::kSpace && SDLK_p == key::kP &&
              SDLK_m == key::kM);
static_assert(SDLK_UP == key::kUp && SDLK_DOWN == key::kDown && SDLK_LEFT == key::kLeft &&
              SDLK_RIGHT == key::kRight);

namespace {
constexpr int kW = CDisplay::kWidth;
constexpr int kH = CDisplay::kHeight;
// Room for the title bar and borders the window manager adds around the window.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;
constexpr int kAssumedRefreshHz = 60;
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

int FitWindowScale(int usableWidth, int usableHeight)
{
    const int fit = std::min((usableWidth - kFrameWidth) / kW, (usableHeight - kFrameHeight) / kH);
    return std::clamp(fit, 1, kMaxWindowScale);
}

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
    options_.scale = std::max(0, options_.scale);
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
    // The class the desktop matches to the menu entry (StartupWMClass); SDL would take the
    // program's file name. Whoever sets these already keeps their choice.
    setenv("SDL_VIDEO_X11_WMCLASS", options_.windowClass.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options_.windowClass.c_str(), 0);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    videoStarted_ = started;
    if (!started || !HasRealDisplay()) {
        // Said in plain words: the shell's own text that follows only names a code.
        std::fprintf(stderr,
                     "quillo: there is no display to open the game's window on (%s). Start it in a "
                     "desktop session, where DISPLAY or WAYLAND_DISPLAY is set, or use --headless to "
                     "run without a window.\n",
                     started ? "no window system found" : SDL_GetError());
        Close();
        return presenter::kNoVideo;
    }
    wakeEvent_ = SDL_RegisterEvents(1);

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int scale = ChooseScale();
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               kW * scale, kH * scale, flags);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    // Without vsync (none offered) a renderer of any kind will do; the interval below paces it.
    if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     kW, kH);
    if (!texture_ || wakeEvent_ == static_cast<uint32_t>(-1)) {
        Close();
        return presenter::kNoWindow;
    }
    SDL_SetWindowMinimumSize(window_, kW, kH);
    SetIcon();
    SDL_DisplayMode mode;
    const int refresh = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                            ? mode.refresh_rate
                            : kAssumedRefreshHz;
    presentIntervalMs_ = static_cast<uint32_t>(1000 / refresh);
    // Typed text reaches a focused text box; the game ignores it everywhere else.
    SDL_StartTextInput();
    std::fill(pending_.begin(), pending_.end(), 0u);
    hasPending_ = true;
    UploadPending();
    return 0;
}

int CWindowPresenter::ChooseScale() const
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return options_.scale > 0 ? options_.scale : 1;
    const int fit = FitWindowScale(usable.w, usable.h);
    if (options_.scale == 0) return fit;
    if (options_.scale <= fit) return options_.scale;
    std::fprintf(stderr, "quillo: a window at --scale %d would not fit the display (%d x %d usable); "
                 "using scale %d\n", options_.scale, usable.w, usable.h, fit);
    return fit;
}

void CWindowPresenter::SetIcon()
{
    if (options_.iconPath.empty()) return;
    // A missing icon costs nothing but the icon.
    if (SDL_Surface* icon = IMG_Load(options_.iconPath.c_str())) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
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
        bool changed = false;
        for (int y = 0; y < kH; ++y, row += frame.Pitch()) {
            uint32_t* dest = &pending_[static_cast<size_t>(y) * kW];
            if (std::memcmp(dest, row, kW * 4) == 0) continue;
            std::memcpy(dest, row, kW * 4);
            changed = true;
        }
        // A repeated frame leaves the main thread asleep: nothing on the screen would change.
        if (!changed) return;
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
    bool framePending = false;
    {
        std::lock_guard lock(handOver_);
        framePending = hasPending_;
    }
    // A new frame waits for its turn; without one only events wake the thread.
    const uint32_t wait = framePending ? std::min(timeoutMs, MsUntilPresentAllowed()) : timeoutMs;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(wait))) {
        HandleEvent(event, sink);
        while (SDL_PollEvent(&event)) HandleEvent(event, sink);
    }
    if (MsUntilPresentAllowed() == 0) UploadPending();
}

uint32_t CWindowPresenter::MsUntilPresentAllowed() const
{
    const uint32_t since = SDL_GetTicks() - lastPresentMs_;
    return since >= presentIntervalMs_ ? 0 : presentIntervalMs_ - since;
}

void CWindowPresenter::HandleEvent(const SDL_Event& event, CWindowEvents& sink)
{
    switch (event.type) {
    case SDL_QUIT:
        sink.OnCloseRequest();
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11 ||
            (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT))) {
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
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            event.window.event == SDL_WINDOWEVENT_MINIMIZED)
            sink.OnFocusLost();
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
    lastPresentMs_ = SDL_GetTicks();
    ++presents_;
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
