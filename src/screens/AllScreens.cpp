/*
 * Builds one set of screens and lists them with the registry, the set being replaced as a whole on
 * each registration and then reached through ids rather than through the holders.
 */
#include "screens/AllScreens.h"

#include <memory>

#include "game/GameScreen.h"
#include "scene/ScreenHolder.h"
#include "screens/HelpScreen.h"
#include "screens/MainMenuScreen.h"
#include "screens/OptionsScreen.h"
#include "screens/PlaceholderScreen.h"
#include "screens/SplashScreen.h"
#include "tournament/ResultEntryScreen.h"
#include "tournament/ScoreTableScreen.h"

namespace {
// Stand-ins for the screens still to come.
template <int32_t Id>
class CStandIn : public CPlaceholderScreen {
public:
    CStandIn() : CPlaceholderScreen(Id, Caption()) {}

private:
    // Static because it supplies a base constructor argument, before the object exists.
    static const char16_t* Caption()
    {
        switch (Id) {
        case 2: return u"Game";
        case 4: return u"Hall of Fame";
        case 9: return u"Tournament";
        default: return u"Result";
        }
    }
};

// Members are constructed in declaration order, which is the registration order.
struct Holders {
    CScreenHolder<CHelpScreen> help;
    CScreenHolder<CScoreTableScreen> scoreTable;
    CScreenHolder<CGameScreen> game;
    CScreenHolder<CSplashScreen> splash;
    CScreenHolder<CMainMenuScreen> mainMenu;
    CScreenHolder<CResultEntryScreen> resultEntry;
    CScreenHolder<COptionsScreen> options;
    CScreenHolder<CStandIn<9>> tournaments;
};

std::unique_ptr<Holders>& TheHolders()
{
    // Built on first use; the holders it destroys at exit can still call RemoveScreen because the
    // registry's state is never destroyed.
    static std::unique_ptr<Holders> holders;
    return holders;
}
}  // namespace

void RegisterAllScreens()
{
    // The old set leaves the list before the new one joins, so no id is listed twice.
    TheHolders().reset();
    TheHolders() = std::make_unique<Holders>();
}
