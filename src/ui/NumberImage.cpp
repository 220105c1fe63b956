/*
 * Converts the integer to decimal text first, so the base class measures and renders it like any
 * string.
 */
#include "ui/NumberImage.h"

CNumberImage::CNumberImage(int value_, CBitmapFont* font_, int x_, int y_, int z_, bool visible_,
                           bool enabled_, bool masked_, int spacing_)
    : CTextImage(CWString(value_), font_, x_, y_, z_, visible_, enabled_, masked_, spacing_),
      value(value_)
{
}
