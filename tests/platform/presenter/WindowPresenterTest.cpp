#include <gtest/gtest.h>

#include <cstring>

#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/Surface.h"
#include "platform/presenter/WindowPresenter.h"

TEST(Letterbox, LargestWholeScaleCentred)
{
    struct Case {
        int width, height;
        Letterbox box;
    };
    const Case cases[] = {
        {960, 720, {3, 0, 0}},      // the default window
        {1000, 800, {3, 20, 40}},   // resized: centred in the spare room
        {1920, 1080, {4, 320, 60}}, // full screen: height limits
        {640, 1000, {2, 0, 260}},   // width limits
        {320, 240, {1, 0, 0}},
        {200, 100, {1, -60, -70}},  // too small: scale 1, cropped evenly
    };
    for (const Case& c : cases) {
        const Letterbox box = FitLetterbox(c.width, c.height);
        EXPECT_EQ(box.scale, c.box.scale) << c.width << "x" << c.height;
        EXPECT_EQ(box.left, c.box.left) << c.width << "x" << c.height;
        EXPECT_EQ(box.top, c.box.top) << c.width << "x" << c.height;
    }
}

TEST(WindowScale, LargestWholeScaleWhoseFramedWindowFits)
{
    struct Case {
        int width, height, scale;
    };
    const Case cases[] = {
        {1024, 768, 3},   // 720 high leaves room for a title bar
        {1366, 728, 2},   // a task bar below: 720 + frame no longer fits
        {1920, 1080, 4},
        {1920, 1040, 4},
        {2560, 1440, 5},
        {3840, 2160, 6},  // never above 6
        {800, 600, 2},
        {640, 480, 1},
        {320, 240, 1},    // too small even for 1: still 1
        {0, 0, 1},
        {1000, 3000, 3},  // width limits
    };
    for (const Case& c : cases) EXPECT_EQ(FitWindowScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

TEST(Letterbox, DeviceToLogicalUndoesScaleAndOffset)
{
    struct Case {
        Letterbox box;
        float ratio;
        int x, y, lx, ly;
    };
    const Case cases[] = {
        {{3, 0, 0}, 1.0f, 0, 0, 0, 0},
        {{3, 0, 0}, 1.0f, 959, 719, 319, 239},
        {{3, 0, 0}, 1.0f, 302, 181, 100, 60},
        {{4, 320, 60}, 1.0f, 320, 60, 0, 0},
        {{4, 320, 60}, 1.0f, 319, 59, -1, -1},    // just inside the bars: off the screen
        {{4, 320, 60}, 1.0f, 1600, 1020, 320, 240},
        {{4, 320, 60}, 1.0f, 0, 0, -80, -15},
        {{6, 0, 0}, 2.0f, 480, 360, 160, 120},     // high-DPI: window points are 2 pixels
    };
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        MapToLogical(c.box, c.ratio, x, y);
        EXPECT_EQ(x, c.lx) << c.x << "," << c.y;
        EXPECT_EQ(y, c.ly) << c.x << "," << c.y;
    }
}

namespace {
#if defined(__SANITIZE_ADDRESS__)
struct SanitizerLeaksIgnored {
    SanitizerLeaksIgnored() { __lsan_disable(); }
    ~SanitizerLeaksIgnored() { __lsan_enable(); }
};
#else
struct SanitizerLeaksIgnored {
    SanitizerLeaksIgnored() {}
};
#endif

struct Recorder : CWindowEvents {
    std::vector<std::string> log;
    void OnCloseRequest() override { log.push_back("close"); }
    void OnKeyDown(uint32_t key, bool repeat) override
    {
        log.push_back("keydown " + std::to_string(key) + (repeat ? " repeat" : ""));
    }
    void OnKeyUp(uint32_t key) override { log.push_back("keyup " + std::to_string(key)); }
    void OnPenDown(int x, int y) override { log.push_back("down " + Point(x, y)); }
    void OnPenUp(int x, int y) override { log.push_back("up " + Point(x, y)); }
    void OnPenMove(int x, int y) override { log.push_back("move " + Point(x, y)); }
    void OnTextInput(const char* utf8) override { log.push_back(std::string("text ") + utf8); }
    void OnFocusLost() override { log.push_back("focus lost"); }
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

SDL_Event Button(uint32_t type, uint8_t button, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Motion(uint32_t state, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = state;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event Key(uint32_t type, SDL_Keycode sym, bool repeat, uint16_t mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
SDL_Event Window(uint8_t event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}
}  // namespace

// The left button is the stylus; other buttons and moves without it are not stylus input.
TEST(WindowPresenterEvents, TranslatesOnlyStylusKeysAndClose)
{
    CWindowPresenter presenter(WindowOptions{});
    Recorder sink;
    const SDL_Event events[] = {
        Motion(0, 5, 5),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
        Motion(SDL_BUTTON_LMASK, 11, 21),
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 22),
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1),
        Motion(SDL_BUTTON_RMASK, 2, 2),
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 3, 3),
        Key(SDL_KEYDOWN, SDLK_a, false),
        Key(SDL_KEYDOWN, SDLK_a, true),
        Key(SDL_KEYUP, SDLK_a, false),
        Key(SDL_KEYDOWN, SDLK_F11, false),  // full screen toggle, not game input
        Key(SDL_KEYUP, SDLK_F11, false),
        SDL_Event{SDL_QUIT},
    };
    for (const SDL_Event& e : events) presenter.HandleEvent(e, sink);
    const std::string a = std::to_string(SDLK_a);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"down 10,20", "move 11,21", "up 12,22", "keydown " + a,
                                                  "keydown " + a + " repeat", "keyup " + a, "close"}));
}

// Typed text comes apart from the keys; the keypad's Enter is Return.
TEST(WindowPresenterEvents, TextInputAndEnterKeys)
{
    CWindowPresenter presenter(WindowOptions{});
    Recorder sink;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "caf\xC3\xA9");
    const SDL_Event events[] = {
        text,
        Key(SDL_KEYDOWN, SDLK_KP_ENTER, false),
        Key(SDL_KEYDOWN, SDLK_RETURN, false),
        Key(SDL_KEYDOWN, SDLK_BACKSPACE, false),
    };
    for (const SDL_Event& e : events) presenter.HandleEvent(e, sink);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"text caf\xC3\xA9", "keydown 13", "keydown 13", "keydown 8"}));
}

// Losing the focus and being minimised both reach the game; gaining it back does not.
TEST(WindowPresenterEvents, FocusLossAndMinimiseAreReported)
{
    CWindowPresenter presenter(WindowOptions{});
    Recorder sink;
    for (uint8_t event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED,
                          SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_HIDDEN})
        presenter.HandleEvent(Window(event), sink);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"focus lost", "focus lost"}));
}

// Alt+Enter is the full-screen toggle, like F11: it is no Enter for the game.
TEST(WindowPresenterEvents, AltEnterTogglesFullScreenInsteadOfEntering)
{
    CWindowPresenter presenter(WindowOptions{});
    Recorder sink;
    const SDL_Event events[] = {
        Key(SDL_KEYDOWN, SDLK_RETURN, false, KMOD_LALT),
        Key(SDL_KEYDOWN, SDLK_RETURN, false, KMOD_RALT),
        Key(SDL_KEYDOWN, SDLK_RETURN, false, KMOD_LCTRL),
        Key(SDL_KEYDOWN, SDLK_ESCAPE, false),
    };
    for (const SDL_Event& e : events) presenter.HandleEvent(e, sink);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"keydown 13", "keydown 27"}));
}

// On SDL's offscreen window: a frame equal to the one shown is never presented again, and of
// frames handed over faster than they are shown only the newest is presented.
TEST(WindowPresenterFrames, RepeatedFramesAreNotPresentedAgain)
{
    const char* previous = SDL_getenv("SDL_VIDEODRIVER");
    const std::string saved = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        CWindowPresenter presenter(WindowOptions{"test", 1, false, ""});
        {
            // SDL's video start-up keeps blocks of the system libraries it loads and unloads again,
            // which LeakSanitizer cannot trace back; they are not the presenter's.
            SanitizerLeaksIgnored ignored;
            ASSERT_EQ(presenter.Open(), 0) << SDL_GetError();
        }
        Recorder sink;
        CSurface frame;
        ASSERT_GE(frame.CreateSurface(0, 320, 240), 0);
        const auto show = [&](uint32_t colour) {
            std::fill(frame.Pixels(), frame.Pixels() + frame.Pitch() * 240, colour);
            presenter.Present(frame);
        };
        const auto pumped = [&] {
            // Long enough for any present interval; returns the presents it took.
            const int before = presenter.PresentCount();
            for (int i = 0; i < 5; ++i) presenter.PumpEvents(sink, 20);
            return presenter.PresentCount() - before;
        };
        pumped();
        show(0x112233);
        EXPECT_EQ(pumped(), 1);
        show(0x112233);
        EXPECT_EQ(pumped(), 0) << "the same frame again";
        show(0x445566);
        show(0x778899);
        show(0xAABBCC);
        EXPECT_EQ(pumped(), 1) << "three new frames, one present";
        presenter.Close();
    }
    if (saved.empty()) unsetenv("SDL_VIDEODRIVER");
    else setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
}
