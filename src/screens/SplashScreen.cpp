#include "screens/SplashScreen.h"

#include "anim/FadeAction.h"
#include "platform/clock/Clock.h"
#include "scene/ResourceCache.h"
#include "scene/ScreenRegistry.h"
#include "screens/MenuShared.h"
#include "screens/Settings.h"
#include "sound/SoundState.h"
#include "ui/FilledRect.h"
#include "ui/ImageVisual.h"

namespace {
constexpr int kLogoId = 108;
constexpr int kFadeMs = 1000;

// The waits of the sequence: no stop on tap, no input handling, no Update, actions stepped.
constexpr bool kStopOnTap = false;
constexpr bool kHandleInput = false;
constexpr bool kRunUpdate = false;
constexpr bool kRunActions = true;

CFadeAction* StartFade(CScreen& screen, CVisual* logo, int from, int to)
{
    auto* fade = new CFadeAction(logo, from, to, kFadeMs, 1, false);
    screen.AddAction(fade);
    fade->StartAt(platform::TickCount());
    return fade;
}
}  // namespace

void CSplashScreen::Create()
{
    menuMusic = LoadMusic(150, u"PTMOD");
    clickEffect = LoadEffect(124, u"WAVE");
    LoadFont(132, u"GIF");
    labelFont = LoadFont(123, u"GIF");
    LoadSettings();
}

void CSplashScreen::Update() { RunSequence(); }

void CSplashScreen::RunSequence()
{
    auto* black = new CFilledRect(0, 0, 101, 320, 240, 0, true, false);
    black->SetOpacity(255);
    AddElement(black);
    CImageVisual* logo = AddImageFromResource(kLogoId, u"GIF", 122, 75, 105, 0, 0, -1, -1, false);

    StartFade(*this, logo, 0, 255);
    // The fade-in ends after a second; the logo then stands for about one more.
    Wait(2000, kStopOnTap, kHandleInput, kRunUpdate, kRunActions);

    // Held until it is removed below: the list drops a finished action by itself.
    CFadeAction* fadeOut = StartFade(*this, logo, 255, 0);
    fadeOut->AddRef();
    // About half a second of black after the fade.
    Wait(1500, kStopOnTap, kHandleInput, kRunUpdate, kRunActions);

    RemoveAction(fadeOut);
    fadeOut->Release(true);
    RemoveElement(logo);
    RemoveElement(black);

    // Every screen is built now, so later switches do not stall on decoding.
    ScreenRegistry::CreateAll();
    ScreenRegistry::SwitchTo(screenid::kMainMenu);
    ReleaseSurface(kLogoId);
}
