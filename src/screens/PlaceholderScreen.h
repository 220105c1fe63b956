#pragma once
// CPlaceholderScreen: stands in for a screen that is not built yet. It shows its caption on
// black and goes back to the main menu at the first tap, so no tap ends the program by accident.
// Temporary: each is replaced by the real screen with its id.
#include "core/WString.h"
#include "scene/Screen.h"

class CPlaceholderScreen : public CScreen {
public:
    static constexpr int32_t kTapArea = 1;

    CPlaceholderScreen(int32_t id, const char16_t* caption) : CScreen(id), caption_(caption)
    {
        escapeCommands = {kTapArea};
    }

    void Create() override;
    void Destroy() override {}
    void Enter() override {}
    void Leave() override {}
    void Update() override {}
    void OnTap(CVisual* element, int x, int y) override;

private:
    CWString caption_;
};
