#include "screens/ScreenList.h"

#include "scene/ScreenHolder.h"
#include "screens/PlaceholderScreen.h"
#include "tournament/ResultForwardScreen.h"
#include "tournament/ScoreTableScreen.h"

void RegisterScreens()
{
    // One holder per screen, in registration order: help (3), score table (4), game (2),
    // splash (0), main menu (1), result entry (100), options (5), tournaments (9). Only the
    // stand-in splash exists so far.
    static CScreenHolder<CScoreTableScreen> scoreTable;
    static CScreenHolder<CPlaceholderScreen> splash;
    static CScreenHolder<CResultForwardScreen> resultEntry;
}
