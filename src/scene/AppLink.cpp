/*
 * Holds the one installed link and the default behaviour used without one.
 */
#include "scene/AppLink.h"

#include "platform/clock/Clock.h"

namespace {
constexpr uint32_t kFrameMs = 33;  // a frame at the shell's starting rate
CAppLink* installed = nullptr;
}  // namespace

CSurface* CAppLink::BackBuffer() { return nullptr; }

void CAppLink::Present() { platform::Sleep(kFrameMs); }

void CAppLink::RequestQuit() {}

bool CAppLink::QuitRequested() { return false; }

void SetAppLink(CAppLink* link) { installed = link; }

CAppLink& AppLink()
{
    static CAppLink fallback;
    // Chosen afresh at each call, so a reference kept from before SetAppLink may name the previous
    // link.
    return installed ? *installed : fallback;
}
