#pragma once
// CScoreTableScreen: the hall of fame (id 4). Shows the current tournament's title and end, the
// first five records of its score table with the player's first row highlighted, and the
// player's own line at the bottom. Menu and Start lead to the main menu and the game; Back (only
// on a visit from the tournament screen) returns there; Clear empties the local table.
//
// The screen holds no table: every entry, and every Clear, rebuilds from the store, so it always
// shows what is stored. The fonts belong to the resource cache (borrowed); every element built
// is held by the element list and noted in `built_`, so leaving can remove exactly those.
#include <cstdint>

#include "core/PtrVector.h"
#include "core/WString.h"
#include "scene/Screen.h"
#include "scene/ScreenIds.h"

class CBitmapFont;
struct ScoreRecord;
struct TournamentRecord;

// Set by the tournament screen before it switches here; leaving the score table clears it.
extern bool openedFromTournaments;

class CScoreTableScreen : public CScreen {
public:
    static constexpr int32_t kId = screenid::kScoreTable;
    static constexpr int32_t kMenuCommand = 401;
    static constexpr int32_t kStartCommand = 402;
    static constexpr int32_t kClearCommand = 403;
    static constexpr int32_t kBackCommand = 404;
    static constexpr int32_t kShownRows = 5;

    // Esc goes Back to the tournaments when that button shows, else to the menu.
    CScoreTableScreen() : CScreen(kId) { escapeCommands = {kBackCommand, kMenuCommand}; }

    void Create() override;
    void Destroy() override {}
    void Enter() override;
    void Leave() override;
    void Update() override {}
    void OnTap(CVisual* element, int x, int y) override;

    // The table row highlighted by the last build; -1 when none is.
    int32_t HighlightedRow() const { return highlightedRow_; }

private:
    void Build();
    void RemoveBuilt();
    // Adds the element to the list and notes it; KeepAdded notes one the list holds already.
    void Keep(CVisual* element);
    void KeepAdded(CVisual* element);
    void AddFixedElements();
    void AddBackButton();
    void AddClearButton();
    void AddTitle(const TournamentRecord& tournament);
    void AddBar(int y);
    void AddRow(const TournamentRecord& tournament, const ScoreRecord& record, int rank, int y);
    void AddOwnLine(const TournamentRecord& tournament, const ScoreRecord& record, int32_t index);
    void AddRecordColumns(const TournamentRecord& tournament, const ScoreRecord& record,
                          CVisual* rankColumn, const CWString& name, int centreY);
    void ClearLocalTable();

    CBitmapFont* font_ = nullptr;       // GIF 123, every text of the screen
    CBitmapFont* largeFont_ = nullptr;  // GIF 132, loaded with it for the screens that follow
    PtrVector<CVisual*> built_;
    int32_t highlightedRow_ = -1;
};
