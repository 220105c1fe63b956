#pragma once
// CNumberImage: a text image of an integer in decimal; the value and the picture never change.
#include "ui/TextImage.h"

class CNumberImage : public CTextImage {
public:
    CNumberImage(int value, CBitmapFont* font, int x, int y, int z, bool visible, bool enabled,
                 bool masked, int spacing);

    virtual int GetValue() const { return value; }

    // A number element dumps its value, not its text.
    std::optional<CWString> DumpText() const override { return std::nullopt; }
    std::optional<double> DumpValue() const override { return value; }

    int32_t value;
};
