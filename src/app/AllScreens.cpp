/*
 * Holds one holder object per screen in a single heap-allocated struct, so that the whole set can
 * be dropped and built again together.
 */
#include "app/AllScreens.h"

#include <memory>

#include "game/GameScreen.h"
#include "scene/ScreenHolder.h"
#include "screens/HelpScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/OptionsScreen.h"
#include "screens/SplashScreen.h"
#include "tournament/ResultEntryScreen.h"
#include "tournament/ScoreTableScreen.h"
#include "tournament/TournamentScreen.h"

namespace {
// Members are constructed in declaration order, which is the registration order.
struct Holders {
    // Reordering these members changes the registration order.
    CScreenHolder<CHelpScreen> help;
    CScreenHolder<CScoreTableScreen> scoreTable;
    CScreenHolder<CGameScreen> game;
    CScreenHolder<CSplashScreen> splash;
    CScreenHolder<CMainMenuScreen> mainMenu;
    CScreenHolder<CResultEntryScreen> resultEntry;
    CScreenHolder<COptionsScreen> options;
    CScreenHolder<CTournamentScreen> tournaments;
};

std::unique_ptr<Holders>& TheHolders()
{
    // Created at first use, so it does not depend on the order in which other globals are set up.
    static std::unique_ptr<Holders> holders;
    return holders;
}
}  // namespace

void RegisterAllScreens()
{
    // The old holders must be gone before the new ones are built; a plain assignment would build
    // the new set first and have both alive at once.
    TheHolders().reset();
    TheHolders() = std::make_unique<Holders>();
}
