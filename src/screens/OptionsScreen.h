#pragma once
// COptionsScreen (id 5): shows and edits the settings. Opened by the main menu on top of itself;
// Menu goes back to the menu, Start to a game. Entering loads the five stored values into the
// controls (a value that cannot be read gets its default, which is written; background music
// defaults to off here); leaving writes them back as one record and only then makes the sound
// switch's state the live soundOn. The volume, the music and the two ball effects take effect
// at once.
//
// The controls belong to the element list; the fields are borrowed pointers to them.
#include "scene/Screen.h"
#include "scene/ScreenIds.h"

class CSlider;
class CToggleImage;

class COptionsScreen : public CScreen {
public:
    static constexpr int32_t kId = screenid::kOptions;

    static constexpr int32_t kMenuCommand = 301;
    static constexpr int32_t kStartCommand = 302;
    static constexpr int32_t kVolumeCommand = 777;

    COptionsScreen() : CScreen(kId) { escapeCommands = {kMenuCommand}; }

    void Create() override;
    void Destroy() override {}
    void Enter() override;
    void Leave() override;
    void Update() override {}
    void OnTap(CVisual* element, int x, int y) override;

    CToggleImage* soundToggle = nullptr;
    CSlider* volumeSlider = nullptr;
    CToggleImage* musicToggle = nullptr;
    CToggleImage* hidingToggle = nullptr;
    CToggleImage* burstToggle = nullptr;

private:
    static void VolumeChanged(CScreen* screen, CVisual* control);
    static void SoundSwitched(CScreen* screen, CVisual* control);
    static void MusicSwitched(CScreen* screen, CVisual* control);
    static void BurstSwitched(CScreen* screen, CVisual* control);
    static void HidingSwitched(CScreen* screen, CVisual* control);

    void AddLabel(const char16_t* text, int x, int y, int z);
    CToggleImage* AddSwitch(void (*callback)(CScreen*, CVisual*), int x, int y, bool checked);
    void AddPanel(int x, int y);
    void AddButton(int x, int y, int width, int height, int32_t command);
};
