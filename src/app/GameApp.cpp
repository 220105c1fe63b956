/*
 * Connects the application shell to the static screen registry, forwarding the shell's frame,
 * input and shutdown hooks. Stylus, text and focus events wait in the registry's queue, while a
 * key press takes both routes, queued first and then delivered directly.
 */
#include "app/GameApp.h"

#include "core/WString.h"
#include "scene/InputEvent.h"
#include "scene/ScreenRegistry.h"

AppConfig GameConfig()
{
    AppConfig config;
    config.title = u"Quillo";
    config.frameRate = 30;
    config.displayFlags = 0x1000;
    config.displayMode = 2;
    config.wantDoubleClicks = 0;
    config.iconId = 9;
    return config;
}

CGameApp::CGameApp(const AppConfig& config) : CAppShell(config) { SetAppLink(&link_); }

CGameApp::~CGameApp()
{
    // Clears the link only if it is still this object's own, so one installed later stays in place
    // and none is left pointing at the destroyed link_.
    if (&AppLink() == &link_) SetAppLink(nullptr);
}

int32_t CGameApp::OnFrame(CSurface& backBuffer) { return ScreenRegistry::FrameStep(&backBuffer); }

int32_t CGameApp::OnShutdown()
{
    ScreenRegistry::LeaveAll();
    return 0;
}

int32_t CGameApp::OnKeyDown(uint32_t key, const KeyList& keyList)
{
    // The window's codes for these two keys are their ASCII control codes.
    if (key == InputEvent::kKeyBackspace || key == InputEvent::kKeyEnter)
        ScreenRegistry::QueueTypedKey(static_cast<int32_t>(key));
    ScreenRegistry::QueueCommandKey(key);
    ScreenRegistry::KeyDown(key, keyList);
    return 0;
}

int32_t CGameApp::OnKeyUp(uint32_t key, const KeyList& keyList)
{
    ScreenRegistry::KeyUp(key, keyList);
    return 0;
}

int32_t CGameApp::OnStylusDown(int x, int y)
{
    ScreenRegistry::QueueStylusDown(x, y);
    return 0;
}

int32_t CGameApp::OnStylusUp(int x, int y)
{
    ScreenRegistry::QueueStylusUp(x, y);
    return 0;
}

int32_t CGameApp::OnStylusMove(int x, int y)
{
    ScreenRegistry::QueueStylusMove(x, y);
    return 0;
}

int32_t CGameApp::OnFocusLost()
{
    // With auto-pause off the event is dropped here and no screen hears of it.
    if (autoPause_) ScreenRegistry::QueueFocusLost();
    return 0;
}

int32_t CGameApp::OnTextInput(const char* utf8)
{
    // Null text queues nothing.
    if (utf8) ScreenRegistry::QueueTypedText(CWString::FromUtf8(utf8).Text());
    return 0;
}
