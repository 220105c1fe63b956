#pragma once
// CResultEntryScreen (id 100): after a local game that ranks among the first five, tells the
// player rank, score and date of the result just stored and asks for the name it is stored
// under, on the on-screen keyboard (or a real one). OK stores the name with the record and as
// the tournament's player, then goes on to the score table. There is no way back and no cancel.
//
// Entering loads the tournaments and the current score table afresh and builds the form; OK
// writes, frees both and takes every element of the form off again. The fields are borrowed
// pointers to elements the element list holds.
#include <cstdint>
#include <memory>

#include "scene/Screen.h"
#include "scene/ScreenIds.h"

class CFilledRect;
class CLabel;
class CScoreTable;
class CTextBox;
class CTournamentList;
struct ScoreRecord;
struct TournamentRecord;

class CResultEntryScreen : public CScreen {
public:
    static constexpr int32_t kId = screenid::kResultEntry;
    static constexpr int32_t kOkCommand = 333;
    static constexpr int32_t kKeyCommandBase = 1000;

    CResultEntryScreen();
    ~CResultEntryScreen() override;

    void Create() override {}
    void Destroy() override {}
    void Enter() override;
    void Leave() override {}
    void Update() override {}
    void OnTap(CVisual* element, int x, int y) override;

    std::unique_ptr<CTournamentList> tournaments;
    std::unique_ptr<CScoreTable> table;
    CFilledRect* panel = nullptr;
    CFilledRect* okButton = nullptr;
    CLabel* resultText = nullptr;
    CTextBox* nameBox = nullptr;
    CLabel* playerLabel = nullptr;

private:
    void Build(const ScoreRecord& record);
    CLabel* AddText(const char16_t* text, int x, int y, int z);
    void StoreName();
    void TearDown();

    TournamentRecord* tournament_ = nullptr;  // in `tournaments`
    ScoreRecord* record_ = nullptr;           // in `table`
    CLabel* okCaption_ = nullptr;
};
