/*
 * Builds a static page once in Create and turns taps on its two rectangles into requests to the
 * registry, which carries out the switch at the next frame step.
 */
#include "screens/HelpScreen.h"

#include "scene/ResourceCache.h"
#include "scene/ScreenRegistry.h"
#include "screens/MenuShared.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "ui/FilledRect.h"
#include "ui/ImageVisual.h"

void CHelpScreen::Create()
{
    LoadFont(132, u"GIF");
    AddImageFromResource(145, u"JPEG", 0, 0, 0, 0, 0, -1, -1, false);
    AddImageFromResource(120, u"JPEG", 92, 54, 1, 0, 0, -1, -1, false);
    // The text picture's background colour lets the sub-screen background show through.
    CImageVisual* text = AddImageFromResource(167, u"GIF", 0, 90, 1, 0, 0, -1, -1, false);
    SetColorKeyFromPixel(text, 0, 0);

    auto* menu = new CFilledRect(5, 36, 2, 46, 23, 0, true, true);
    menu->command = kMenuCommand;
    AddElement(menu);
    auto* start = new CFilledRect(261, 36, 2, 49, 23, 0, true, true);
    start->command = kStartCommand;
    AddElement(start);
}

void CHelpScreen::OnTap(CVisual* element, int /*x*/, int /*y*/)
{
    switch (element->command) {
    case kMenuCommand:
        PlayClick();
        closeRequested = true;
        ScreenRegistry::SwitchTo(screenid::kMainMenu);
        break;
    case kStartCommand:
        PlayClick();
        // Clearing the flag along with the music matters: the main menu's Enter starts the music
        // only while musicPlaying is false, so a stale true would leave the menu silent after the
        // game.
        if (musicPlaying) {
            StopMusic();
            musicPlaying = false;
        }
        ScreenRegistry::SwitchTo(screenid::kGame);
        break;
    default:
        break;
    }
}
