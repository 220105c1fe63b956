/*
 * Lets scene code run without a window or real time. SceneTest installs its virtual clock and fake
 * application link globally and resets the screen registry; its destructor takes them out again
 * once the screens are gone. Frame() runs one registry frame into the fake's back buffer. Screens
 * and actions write to one log, so a test can compare the exact order of calls across objects with
 * Take().
 */
#pragma once
// Shared fixture of the scene tests: a virtual clock, an application link whose presents let
// 20 ms of virtual time pass (and can inject input on the way), a clean registry, and small
// recording screens, elements and actions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "anim/Action.h"
#include "platform/clock/Clock.h"
#include "platform/clock/VirtualClock.h"
#include "platform/gfx/Surface.h"
#include "scene/AppLink.h"
#include "scene/Screen.h"
#include "scene/ScreenRegistry.h"
#include "ui/Visual.h"

using Log = std::vector<std::string>;

class CFakeApp : public CAppLink {
public:
    explicit CFakeApp(platform::CVirtualClock& clock) : clock_(clock)
    {
        backBuffer_.CreateSurface(gfx::kSurfaceBlank, 320, 240);
    }
    CSurface* BackBuffer() override { return &backBuffer_; }
    void Present() override
    {
        ++presents;
        // Time moves before the hook runs, so onPresent sees the tick after the frame: 1000020 for
        // a first present at 1000000.
        clock_.Sleep(kFrameMs);
        if (onPresent) onPresent(clock_.Now());
    }
    void RequestQuit() override { ++quitRequests; }
    bool QuitRequested() override { return quitRequests > 0; }

    static constexpr uint32_t kFrameMs = 20;
    int presents = 0;
    int quitRequests = 0;
    std::function<void(uint32_t now)> onPresent;

private:
    platform::CVirtualClock& clock_;
    CSurface backBuffer_;
};

// A screen that writes every framework call into a shared log ("Enter 1", "Tap 7 at 10,20").
class CLogScreen : public CScreen {
public:
    CLogScreen(int32_t id_, Log& log, int* deletions = nullptr)
        : CScreen(id_), log_(log), deletions_(deletions)
    {
    }
    ~CLogScreen() override
    {
        if (deletions_) ++*deletions_;
    }
    void Create() override { Write("Create"); }
    void Destroy() override { Write("Destroy"); }
    void Enter() override
    {
        Write("Enter");
        // The hook runs after the entry is written, so whatever it logs comes behind "Enter".
        if (onEnter) onEnter();
    }
    void Leave() override { Write("Leave"); }
    void OnReturn() override { Write("OnReturn"); }
    void Update() override
    {
        Write("Update");
        if (onUpdate) onUpdate();
    }
    void OnStylusDown(int x, int y) override { Write("Down", x, y); }
    void OnStylusUp(int x, int y) override { Write("Up", x, y); }
    void OnStylusMove(int x, int y) override { Write("Move", x, y); }
    void OnTap(CVisual* element, int x, int y) override
    {
        log_.push_back("Tap " + std::to_string(element->command) + " at " + std::to_string(x) +
                       "," + std::to_string(y));
        if (onTap) onTap(element);
    }

    std::function<void()> onEnter;
    std::function<void()> onUpdate;
    std::function<void(CVisual*)> onTap;

private:
    void Write(const char* what) { log_.push_back(std::string(what) + " " + std::to_string(id)); }
    void Write(const char* what, int x, int y)
    {
        log_.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    Log& log_;
    // Optional counter owned by the test; it has to outlive the screen, whose destructor writes to
    // it.
    int* deletions_;
};

// A rectangle element that counts its deletion and can note the hit tests it is asked.
class CProbe : public CVisual {
public:
    CProbe(int z_, int command_, Rect area = {0, 0, 320, 240}, int* deletions = nullptr,
           Log* asked = nullptr)
        : CVisual(area.left, area.top, z_, true, true), area_(area), deletions_(deletions), asked_(asked)
    {
        command = command_;
    }
    ~CProbe() override
    {
        if (deletions_) ++*deletions_;
    }
    // The area is fixed at construction, so moving the element changes neither its hit test nor
    // its rectangle.
    void SetPosition(int, int) override {}
    void Draw(CSurface*) override { ++draws; }
    bool HitTest(int px, int py) override
    {
        // Noted before the answer is known, so a miss shows up in the list as well as a hit.
        if (asked_) asked_->push_back(std::to_string(command));
        // Left and top are inside, right and bottom are not: an area {0, 0, 10, 10} is hit at 9
        // but not at 10.
        return px >= area_.left && px < area_.right && py >= area_.top && py < area_.bottom;
    }
    void GetRect(Rect& rect) override { rect = area_; }

    int draws = 0;

private:
    Rect area_;
    int* deletions_;
    Log* asked_;
};

// An action that logs its steps and finishes, optionally after a given number of steps.
class CProbeAction : public CAction {
public:
    CProbeAction(std::string name, Log& log, int finishAfter = -1, int* deletions = nullptr)
        : name_(std::move(name)), log_(log), finishAfter_(finishAfter), deletions_(deletions)
    {
    }
    ~CProbeAction() override
    {
        if (deletions_) ++*deletions_;
    }
    void Step(uint32_t now) override
    {
        log_.push_back("Step " + name_ + " " + std::to_string(now));
        // A hook may remove this action from its screen, yet finishAfter_ is read afterwards, so
        // whoever calls Step must hold a reference until it returns.
        if (onStep) onStep();
        // With the default -1 the count is never touched and the action goes on; with 1 the first
        // step brings it to 0 and marks it finished. Calling Finish() is left to the caller.
        if (finishAfter_ > 0 && --finishAfter_ == 0) finished = true;
    }
    void Finish() override
    {
        log_.push_back("Finish " + name_);
        finished = true;
    }
    void Pause(uint32_t) override { log_.push_back("Pause " + name_); }
    void Resume(uint32_t) override { log_.push_back("Resume " + name_); }

    std::function<void()> onStep;

private:
    std::string name_;
    Log& log_;
    int finishAfter_;
    int* deletions_;
};

class SceneTest : public ::testing::Test {
protected:
    static constexpr uint32_t kStart = 1000000;

    SceneTest() : clock_(kStart), app_(clock_)
    {
        platform::SetClock(&clock_);
        SetAppLink(&app_);
        ScreenRegistry::Reset();
    }
    ~SceneTest() override
    {
        // Screens go first, while clock and link are still installed, because destroying a screen
        // finishes the actions it still holds.
        ScreenRegistry::DestroyAll();
        ScreenRegistry::Reset();
        SetAppLink(nullptr);
        platform::SetClock(nullptr);
    }

    // A registered screen; the registry deletes it.
    CLogScreen* AddScreen(int32_t id, int* deletions = nullptr)
    {
        auto* screen = new CLogScreen(id, log_, deletions);
        ScreenRegistry::AddScreen(screen);
        return screen;
    }
    void Frame() { ScreenRegistry::FrameStep(app_.BackBuffer()); }
    uint32_t Now() { return clock_.Now(); }
    void Advance(uint32_t ms) { clock_.Sleep(ms); }
    // The log since the last call.
    Log Take() { return std::exchange(log_, {}); }

    // Declared before app_, which keeps a reference to it and so must be built later and destroyed
    // sooner.
    platform::CVirtualClock clock_;
    CFakeApp app_;
    Log log_;
};
