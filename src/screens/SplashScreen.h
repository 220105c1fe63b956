#pragma once
// CSplashScreen (id 0): the first screen of every run. Create loads what all menu screens share
// (menu music, click, the two fonts) and the settings. Its one Update runs the whole sequence,
// blocking: the logo fades in and out on black (about 3.5 s, taps ignored), every screen is
// created, and the main menu takes over.
#include "scene/Screen.h"
#include "scene/ScreenIds.h"

class CSplashScreen : public CScreen {
public:
    static constexpr int32_t kId = screenid::kSplash;

    CSplashScreen() : CScreen(kId) {}

    void Create() override;
    void Destroy() override {}
    void Enter() override {}
    void Leave() override {}
    void Update() override;

private:
    void RunSequence();
};
