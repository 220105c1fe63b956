#pragma once
// The colours every picture shares, and the ball colours. The four ball colours differ in hue and
// in brightness (dark blue, dark vermillion, bright yellow, light mint green), so they stay apart
// for players who cannot tell red from green.
#include "Canvas.h"

namespace assetgen::theme {

inline const Rgb kBall[4] = {Hex(0x2A78E4), Hex(0xDC4418), Hex(0xF4D23C), Hex(0x2CCB9E)};

inline const Rgb kSkyTop = Hex(0x241A5C);     // the backgrounds' gradient
inline const Rgb kSkyBottom = Hex(0x0A2448);
inline const Rgb kInk = Hex(0xF6F4EA);        // text
inline const Rgb kShadow = Hex(0x141022);     // text shadow and dark outlines
inline const Rgb kGold = Hex(0xF7C843);
inline const Rgb kPanel = Hex(0x1B2546);      // flat panels the game's buttons sit on
inline const Rgb kKeyBlack = Hex(0x000000);
inline const Rgb kKeyMagenta = Hex(0xFF00FF);

}  // namespace assetgen::theme
