#include "anim/CaretPulseAction.h"

CCaretPulseAction::CCaretPulseAction(CCaretHolder* box_, int /*duration*/) : box(box_) {}

void CCaretPulseAction::Step(uint32_t now)
{
    if (box) box->SetCaretOpacity(OpacityAt(now));
}

uint32_t CCaretPulseAction::OpacityAt(uint32_t now)
{
    // Unsigned, so the opacity stays within 1..255 once the tick count passes 2^31.
    return 255u - (now / 3u) % 255u;
}
