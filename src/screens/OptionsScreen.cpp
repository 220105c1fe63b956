/*
 * Moves the settings between the store, the controls and the live sound and ball variables. Create
 * builds the controls with provisional states, Enter overwrites these from the store, and the
 * static callbacks apply changes while the screen is open. Leave saves what the controls show, not
 * the live variables, so each callback that changes a setting on its own must also update the
 * matching control. Sound, music and volume are coupled, and so are the two ball effects.
 */
#include "screens/OptionsScreen.h"

#include <algorithm>
#include <cmath>

#include "core/RegistryStore.h"
#include "platform/store/StoreTransaction.h"
#include "scene/ResourceCache.h"
#include "scene/ScreenRegistry.h"
#include "screens/MenuShared.h"
#include "screens/Settings.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "ui/FilledRect.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/ToggleImage.h"

namespace {
// Above the panels on layer 3, whose large tap areas would otherwise compete with a switch they
// overlap.
constexpr int kSwitchLayer = 100;
constexpr Colour kPanelColour = 0xDF006B;

// The callbacks run while this screen is current.
COptionsScreen* Options(CScreen* screen)
{
    // Null when the screen is of another type; the callbacks that use this then do nothing.
    return dynamic_cast<COptionsScreen*>(screen);
}

void StartMenuMusic()
{
    // The flag is set together with the music, since the menu's Enter relies on it to avoid
    // starting the music twice.
    PlayMusic(menuMusic, true);
    musicPlaying = true;
}

void StopMenuMusic()
{
    StopMusic();
    musicPlaying = false;
}
}  // namespace

// Layout

void COptionsScreen::Create()
{
    LoadFont(123, u"GIF");
    LoadFont(132, u"GIF");
    AddImageFromResource(145, u"JPEG", 0, 0, 0, 0, 0, -1, -1, false);
    AddImageFromResource(121, u"JPEG", 92, 54, 1, 0, 0, -1, -1, false);
    AddImageFromResource(141, u"GIF", 120, 100, 1, 0, 0, -1, -1, false);

    volumeSlider = new CSlider(120, 102, 20, LoadSurface(142, u"GIF"), 48, 8, true, false);
    volumeSlider->enabled = true;
    volumeSlider->command = kVolumeCommand;
    volumeSlider->SetCallback(VolumeChanged);
    AddElement(volumeSlider);
    AddPenListener(volumeSlider);

    AddButton(5, 36, 46, 23, kMenuCommand);
    AddButton(261, 36, 49, 23, kStartCommand);
    AddLabel(u"Volume:", 75, 101, 2);
    AddLabel(u"Sound:", 185, 101, 2);
    // The checked states given here last only until Enter, which runs before the first frame is
    // drawn.
    soundToggle = AddSwitch(SoundSwitched, 235, 96, true);
    AddPanel(80, 190);
    AddLabel(u"Background music:", 105, 140, 3);
    musicToggle = AddSwitch(MusicSwitched, 210, 134, false);
    AddPanel(60, 190);
    AddLabel(u"Hiding Balls:", 125, 167, 3);
    hidingToggle = AddSwitch(HidingSwitched, 200, 163, false);
    AddLabel(u"Burst Balls:", 125, 190, 3);
    burstToggle = AddSwitch(BurstSwitched, 200, 186, true);
}

void COptionsScreen::AddLabel(const char16_t* text, int x, int y, int z)
{
    auto* label = new CLabel(CWString(text), x, y, z, true, false, -1);
    label->SetFont(LoadFont(123, u"GIF"));
    label->SetAlignment(0, 1);
    AddElement(label);
}

CToggleImage* COptionsScreen::AddSwitch(void (*callback)(CScreen*, CVisual*), int x, int y, bool checked)
{
    // No sound of its own: the callbacks click where they should.
    auto* toggle = new CToggleImage(callback, x, y, kSwitchLayer, LoadSurface(143, u"GIF"), false, 0, nullptr);
    toggle->SetChecked(checked);
    AddElement(toggle);
    return toggle;
}

void COptionsScreen::AddPanel(int x, int y)
{
    // It runs past the right and bottom edges, where drawn it would hide the lower half of
    // "Burst Balls:"; so it shows nothing and stays only as the tap area it is.
    auto* panel = new CFilledRect(x, y, 3, 310, 78, kPanelColour, true, true);
    panel->SetOpacity(0);
    AddElement(panel);
}

void COptionsScreen::AddButton(int x, int y, int width, int height, int32_t command)
{
    auto* button = new CFilledRect(x, y, 2, width, height, 0, true, true);
    button->command = command;
    AddElement(button);
}

// Settings in and out

void COptionsScreen::Enter()
{
    RegistryKey app;
    OpenAppKey(app);
    // Only the switch is set here; soundOn keeps its value until the player uses a sound control
    // or leaves.
    soundToggle->SetChecked(ReadDwordOrWrite(app, setting::kSoundOn, 1) != 0);

    // Only a damaged store holds a percentage outside 0..100; the knob stays on its track.
    const auto percent = static_cast<int32_t>(ReadDwordOrWrite(app, setting::kVolumePercent, 50));
    // 50 gives 0.5, and a stored 250 is held to 100 and gives 1.0.
    const float fraction = static_cast<float>(std::clamp(percent, 0, 100)) * 0.01f;
    volumeSlider->SetValue(static_cast<double>(fraction));
    // A volume of zero overrides the stored sound setting, and leaving then stores sound as off.
    if (volumeSlider->value == 0.0) soundToggle->SetChecked(false);

    musicOn = ReadDwordOrWrite(app, setting::kBackMusic, 0) != 0;
    musicToggle->SetChecked(musicOn);
    // The two ball settings are read independently, so the store may hold both on or both off; the
    // first tap on either switch makes them opposites.
    burstBalls = ReadDwordOrWrite(app, setting::kBurstBalls, 1) != 0;
    burstToggle->SetChecked(burstBalls);
    hidingBalls = ReadDwordOrWrite(app, setting::kHidingBalls, 0) != 0;
    hidingToggle->SetChecked(hidingBalls);
}

void COptionsScreen::Leave()
{
    RegistryKey app;
    OpenAppKey(app);
    {
        // One record: a crash never leaves half the settings written.
        platform::StoreTransaction transaction;
        WriteDword(app, setting::kSoundOn, soundToggle->IsChecked() ? 1 : 0);
        // Rounding keeps a stored percentage from drifting down on each visit: 29 becomes about
        // 0.28999999 as a float, which times 100 would truncate to 28 but rounds to 29.
        const auto percent = static_cast<uint32_t>(std::lround(volumeSlider->value * 100.0));
        WriteDword(app, setting::kVolumePercent, percent);
        WriteDword(app, setting::kBackMusic, musicToggle->IsChecked() ? 1 : 0);
        WriteDword(app, setting::kBurstBalls, burstToggle->IsChecked() ? 1 : 0);
        WriteDword(app, setting::kHidingBalls, hidingToggle->IsChecked() ? 1 : 0);
        transaction.Commit();  // a failed write is ignored: the game runs on
    }
    // The registry calls Leave before it pushes the successor, so the next screen's Enter already
    // sees this value.
    soundOn = soundToggle->IsChecked();
}

// Buttons

void COptionsScreen::OnTap(CVisual* element, int /*x*/, int /*y*/)
{
    // The slider's command falls through to the default; its changes arrive through VolumeChanged
    // instead.
    switch (element->command) {
    case kMenuCommand:
        PlayClick();
        // The menu is still on the stack beneath this screen, so this puts a second entry for it
        // on top once Options is popped.
        ScreenRegistry::SwitchTo(screenid::kMainMenu);
        break;
    case kStartCommand:
        PlayClick();
        // Clearing musicPlaying here lets the menu start its music again when it is next entered.
        if (musicPlaying) StopMenuMusic();
        ScreenRegistry::SwitchTo(screenid::kGame);
        break;
    default:
        break;
    }
}

// Controls

void COptionsScreen::VolumeChanged(CScreen* screen, CVisual* control)
{
    COptionsScreen* self = Options(screen);
    if (!self) return;
    // Truncation maps 0.5 to 127 (from 127.5), and anything below 1/255 to 0, so a knob almost at
    // the bottom already counts as silence.
    const int level = static_cast<int>(static_cast<CSlider*>(control)->value * 255.0);
    SetVolume(level);
    if (level != 0) return;
    // Silence switches sound and music off; soundOn itself follows on leaving.
    self->soundToggle->SetChecked(false);
    // Raising the volume again changes only the volume: sound and music stay off until their
    // switches are used.
    StopMenuMusic();
    musicOn = false;
    self->musicToggle->SetChecked(false);
}

void COptionsScreen::SoundSwitched(CScreen* screen, CVisual* control)
{
    COptionsScreen* self = Options(screen);
    if (!self) return;
    soundOn = static_cast<CToggleImage*>(control)->IsChecked();
    // Music needs both flags. Switching sound off also clears musicOn, so switching it back on
    // does not bring the music back by itself.
    if (soundOn && musicOn) {
        StartMenuMusic();
        return;
    }
    StopMenuMusic();
    musicOn = false;
    self->musicToggle->SetChecked(false);
}

void COptionsScreen::MusicSwitched(CScreen* /*screen*/, CVisual* control)
{
    // With sound off the switch only shows its new state, which leaving stores.
    if (!soundOn) return;
    PlayClick();
    auto* toggle = static_cast<CToggleImage*>(control);
    // The toggle already holds its new state when the callback runs, so it is read here rather
    // than inverted.
    musicOn = toggle->IsChecked();
    if (musicOn) StartMenuMusic();
    else StopMenuMusic();
    toggle->SetChecked(musicOn);
}

void COptionsScreen::BurstSwitched(CScreen* screen, CVisual* /*control*/)
{
    COptionsScreen* self = Options(screen);
    if (!self) return;
    PlayClick();
    const bool wasBurst = burstBalls;
    // The new states come from the old burstBalls alone, so exactly one effect is on afterwards.
    // With burst on, a tap gives hiding on and burst off; with both off, it gives burst on and
    // hiding off.
    hidingBalls = wasBurst;
    burstBalls = !wasBurst;
    self->burstToggle->SetChecked(burstBalls);
    self->hidingToggle->SetChecked(hidingBalls);
}

void COptionsScreen::HidingSwitched(CScreen* screen, CVisual* /*control*/)
{
    COptionsScreen* self = Options(screen);
    if (!self) return;
    PlayClick();
    const bool wasHiding = hidingBalls;
    // The mirror image of BurstSwitched, working from the old hidingBalls. Switching hiding off
    // therefore switches burst on, and the two can never both be off after a tap.
    burstBalls = wasHiding;
    hidingBalls = !wasHiding;
    self->burstToggle->SetChecked(burstBalls);
    self->hidingToggle->SetChecked(hidingBalls);
}
