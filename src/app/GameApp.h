#pragma once
// CGameApp: the game's application object. Its frame is the screen framework's frame step; the
// stylus hooks queue events on the current screen (window thread, under the input lock) and the
// key hooks hand key and key list on, unchanged and at once, to the current screen (under the
// input lock too, so that the screen cannot be deleted meanwhile). Typed text,
// Backspace and Enter are also queued on the current screen like stylus events, for the focused
// text box (ui/TypedInput.h); every key press is queued besides as a shortcut key, and the
// window losing the focus as an event of its own, for the screen to act on in its frame.
#include "app/AppShell.h"
#include "app/ShellLink.h"

class CGameApp : public CAppShell {
public:
    // Installs the scene framework's link to this shell until destroyed.
    explicit CGameApp(const AppConfig& config);
    ~CGameApp() override;

    // Whether losing the focus is handed on to the current screen (a level pauses); on unless
    // --no-auto-pause. Set before Run.
    void UseAutoPause(bool on) { autoPause_ = on; }

    int32_t OnFrame(CSurface& backBuffer) override;
    // The frame thread has ended; when the window was closed the screens are still entered and
    // are left now, so that nothing the player set is lost.
    int32_t OnShutdown() override;
    int32_t OnKeyDown(uint32_t key, const KeyList& keyList) override;
    int32_t OnKeyUp(uint32_t key, const KeyList& keyList) override;
    int32_t OnStylusDown(int x, int y) override;
    int32_t OnStylusUp(int x, int y) override;
    int32_t OnStylusMove(int x, int y) override;
    int32_t OnTextInput(const char* utf8) override;
    int32_t OnFocusLost() override;

private:
    CShellLink link_;
    bool autoPause_ = true;
};

// The configuration the entry point fills.
AppConfig GameConfig();
