#pragma once
// What the menu screens share: the label font, loaded by the splash, and the click that every
// button plays first. The font belongs to the resource cache (borrowed).
class CBitmapFont;

extern CBitmapFont* labelFont;  // GIF 123: labels of the menus, tables and tournaments

// Plays the click when sound is on.
void PlayClick();
