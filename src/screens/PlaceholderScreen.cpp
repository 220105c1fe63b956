#include "screens/PlaceholderScreen.h"

#include "scene/ScreenRegistry.h"
#include "screens/MenuShared.h"
#include "ui/FilledRect.h"
#include "ui/Label.h"

namespace {
constexpr int32_t kMenuId = 1;
}

void CPlaceholderScreen::Create()
{
    auto* black = new CFilledRect(0, 0, 0, 320, 240, 0, true, false);
    black->SetOpacity(255);
    AddElement(black);

    auto* caption = new CLabel(caption_, 160, 120, 1, true, false, -1);
    caption->SetFont(labelFont);
    caption->SetAlignment(1, 1);
    AddElement(caption);

    auto* tapArea = new CFilledRect(0, 0, 2, 320, 240, 0, true, true);
    tapArea->command = kTapArea;
    AddElement(tapArea);
}

void CPlaceholderScreen::OnTap(CVisual* element, int /*x*/, int /*y*/)
{
    if (element->command != kTapArea) return;
    PlayClick();
    // Back by switching, as the real screens do; the options stand-in lies on top of the menu,
    // which then closes once and is entered again.
    ScreenRegistry::SwitchTo(kMenuId);
}
