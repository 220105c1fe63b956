#pragma once
// Adds every screen of the program to the registry, each a single object, in the order the
// registry creates and destroys them: help (3), score table (4), game (2), splash (0), main
// menu (1), result entry (100), options (5), tournaments (9). Call once before the first frame.
// A second call (tests, after ScreenRegistry::Reset) drops the previous holders and adds fresh
// screens.
void RegisterAllScreens();
