/*
 * Starts the label empty, then lets SetValue store the number and re-measure its decimal text
 * through SetText.
 */
#include "ui/NumberLabel.h"

CNumberLabel::CNumberLabel(int value_, int x_, int y_, int z_, bool visible_, bool enabled_,
                           int spacing_)
    : CLabel(CWString(), x_, y_, z_, visible_, enabled_, spacing_)
{
    SetValue(value_);
}

void CNumberLabel::SetValue(int value_)
{
    value = value_;
    SetText(CWString(value_));
}
