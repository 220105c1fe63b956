#include "screens/PlaceholderScreen.h"

#include "anim/FadeAction.h"
#include "ui/FilledRect.h"
#include "ui/Label.h"
#include "ui/NumberLabel.h"

void CPlaceholderScreen::Create()
{
    auto* panel = new CFilledRect(60, 70, 1, 200, 100, 0x00402010, true, false);
    panel->SetOpacity(255);
    panel->SetBorder(true, 0x0000D3FF);
    AddElement(panel);

    auto* caption = new CLabel(CWString(u"QUILLO"), 160, 100, 2, true, false, 0);
    caption->SetAlignment(1, 0);
    AddElement(caption);

    taps_ = new CNumberLabel(0, 160, 130, 2, true, false, 0);
    taps_->SetAlignment(1, 0);
    AddElement(taps_);

    auto* tapArea = new CFilledRect(60, 70, 3, 200, 100, 0, true, true);
    tapArea->command = kTapArea;
    AddElement(tapArea);

    auto* pulse = new CFilledRect(64, 74, 2, 10, 10, 0x0000D3FF, true, false);
    AddElement(pulse);
    auto* fade = new CFadeAction(pulse, 0, 255, 1000, 0, false);
    fade->Start();
    AddAction(fade);
}

void CPlaceholderScreen::OnTap(CVisual* element, int /*x*/, int /*y*/)
{
    if (element->command == kTapArea) taps_->SetValue(taps_->GetValue() + 1);
}
