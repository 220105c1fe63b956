#pragma once
// What the menu screens share: the label font, loaded by the splash. The font belongs to the
// resource cache (borrowed). The click every button plays first is PlayClick (sound/).
class CBitmapFont;

extern CBitmapFont* labelFont;  // GIF 123: labels of the menus, tables and tournaments
