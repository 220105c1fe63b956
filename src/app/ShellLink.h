#pragma once
// CShellLink: the scene framework's link to the running application shell. CGameApp installs
// one for its lifetime, so waits draw into the shell's back buffer and present through it; before
// the frame thread has started it behaves like the scene's own fallback.
#include "scene/AppLink.h"

class CShellLink : public CAppLink {
public:
    CSurface* BackBuffer() override;
    void Present() override;
    void RequestQuit() override;
    bool QuitRequested() override;
};
