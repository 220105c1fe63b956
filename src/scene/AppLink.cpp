#include "scene/AppLink.h"

#include "app/AppShell.h"
#include "platform/clock/Clock.h"

namespace {
constexpr uint32_t kFrameMs = 33;  // a frame at the shell's starting rate
CAppLink* installed = nullptr;
}  // namespace

CSurface* CAppLink::BackBuffer()
{
    CAppShell* app = RunningApp();
    return app ? &app->BackBuffer() : nullptr;
}

void CAppLink::Present()
{
    if (CAppShell* app = RunningApp()) app->PresentFromWait();
    else platform::Sleep(kFrameMs);
}

void CAppLink::RequestQuit()
{
    if (CAppShell* app = RunningApp()) app->RequestQuit();
}

bool CAppLink::QuitRequested()
{
    CAppShell* app = RunningApp();
    return app && app->QuitRequested();
}

void SetAppLink(CAppLink* link) { installed = link; }

CAppLink& AppLink()
{
    static CAppLink fallback;
    return installed ? *installed : fallback;
}
