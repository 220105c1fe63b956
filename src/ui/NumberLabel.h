#pragma once
// CNumberLabel: a label that shows an integer in decimal ("-42", "0"). SetText on it changes
// the text only, not the value.
#include "ui/Label.h"

class CNumberLabel : public CLabel {
public:
    CNumberLabel(int value, int x, int y, int z, bool visible, bool enabled, int spacing);

    void SetValue(int value);
    int GetValue() const { return value; }

    // A number element dumps its value, not its text.
    std::optional<CWString> DumpText() const override { return std::nullopt; }
    std::optional<double> DumpValue() const override { return value; }

    int32_t value = 0;
};
