#pragma once
// CHelpScreen (id 3): the rules of play as a picture on the sub-screen background, with the two
// corner buttons: Menu (back to the main menu) and Start (a game; the menu music stops).
#include "scene/Screen.h"
#include "scene/ScreenIds.h"

class CHelpScreen : public CScreen {
public:
    static constexpr int32_t kId = screenid::kHelp;

    static constexpr int32_t kMenuCommand = 301;
    static constexpr int32_t kStartCommand = 302;

    CHelpScreen() : CScreen(kId) { escapeCommands = {kMenuCommand}; }

    void Create() override;
    void Destroy() override {}
    void Enter() override {}
    void Leave() override {}
    void Update() override {}
    void OnTap(CVisual* element, int x, int y) override;
};
