#include "tournament/ResultForwardScreen.h"

#include "scene/ScreenRegistry.h"

// The switch takes effect in the same frame step, before this screen draws anything.
void CResultForwardScreen::Enter() { ScreenRegistry::SwitchTo(kScoreTableId); }
