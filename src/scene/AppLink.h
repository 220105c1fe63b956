#pragma once
// CAppLink: what the scene framework needs of the running application - the back buffer that
// waits draw into, presenting a frame from inside a wait, and asking the program to quit. The
// application installs its link (SetAppLink); tests install their own to present frames on a
// virtual clock. Without one, this base serves: no back buffer, no quit, and a present that lets
// one frame's worth of time pass so that a wait still comes to its end. Borrowed: the installer
// keeps it alive while it is installed.
#include <cstdint>

class CSurface;

class CAppLink {
public:
    virtual ~CAppLink() = default;
    // Null when there is nothing to draw into.
    virtual CSurface* BackBuffer();
    // Flip and wait for the frame timer.
    virtual void Present();
    virtual void RequestQuit();
    virtual bool QuitRequested();
};

// Null restores the default link.
void SetAppLink(CAppLink* link);
CAppLink& AppLink();
