/*
 * Shows the result just recorded and saves the name typed for it. Enter loads the list and the
 * table and keeps pointers into both; Build lays out the form from them. OnTap passes taps to the
 * keyboard, and on OK stores the name, removes the form and switches to the score table. The two
 * pointers are valid only while the list and the table live, so they are cleared whenever those
 * are freed.
 */
#include "tournament/ResultEntryScreen.h"

#include "core/RegistryStore.h"
#include "platform/store/StoreTransaction.h"
#include "scene/ResourceCache.h"
#include "scene/ScreenRegistry.h"
#include "sound/SoundState.h"
#include "tournament/DateText.h"
#include "tournament/RecordKeys.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"
#include "ui/FilledRect.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

namespace {
constexpr Colour kPanelColour = 0x072877;
constexpr Colour kKeyColour = 0x204E63;
constexpr Colour kWhite = 0xFFFFFF;
constexpr int kMaxNameLength = 15;

CWString ResultLine(int32_t rank, const ScoreRecord& record)
{
    // Ranks count from 0 and are shown from 1: rank 0 with score 1200 and no date reads "You  are
    // 1.  Score  =  1200.  Time :  ...".
    CWString line(u"You  are  ");
    line = CWString::Concat(line, CWString(rank + 1));
    line = CWString::Concat(line, CWString(u".  Score  =  "));
    line = CWString::Concat(line, CWString(std::to_string(record.score).c_str()));
    line = CWString::Concat(line, CWString(u".  Time :  "));
    return CWString::Concat(line, record.date == 0 ? CWString(u"...") : ShortDateText(record.date));
}
}  // namespace

CResultEntryScreen::CResultEntryScreen() : CScreen(kId) {}

CResultEntryScreen::~CResultEntryScreen()
{
    // A run that ends on this screen: the keyboard goes before the element list releases its keys.
    if (CKeyboard* keyboard = CKeyboard::Current(); keyboard && keyboard->screen == this)
        CKeyboard::DestroyKeyboard();
}

// Building

void CResultEntryScreen::Enter()
{
    tournaments = std::make_unique<CTournamentList>();
    tournaments->LoadTournaments(CTournamentList::TournamentsPath());
    // Points into `tournaments`, so a change made through it later edits the list's own entry;
    // null when the id is not stored.
    tournament_ = tournaments->FindTournament(currentTournamentId);
    table = std::make_unique<CScoreTable>();
    if (tournament_) table->LoadScores(*tournament_);
    // GetScore answers null for a rank outside the table, so a negative or stale lastRecordedRank
    // ends in the branch below.
    record_ = tournament_ ? table->GetScore(lastRecordedRank) : nullptr;
    if (!record_) {
        // Nothing was recorded to name: go on to the table rather than show an empty form.
        table.reset();
        tournaments.reset();
        tournament_ = nullptr;
        ScreenRegistry::SwitchTo(screenid::kScoreTable);
        return;
    }
    Build(*record_);
}

void CResultEntryScreen::Build(const ScoreRecord& record)
{
    panel = new CFilledRect(20, 40, 100, 280, 160, kPanelColour, true, true);
    panel->SetOpacity(100);
    panel->SetBorder(true, kWhite);
    AddElement(panel);

    resultText = AddText(ResultLine(lastRecordedRank, record).Text(), 30, 55, 101);
    playerLabel = AddText(u"Player :  ", 30, 80, 101);

    CKeyboard* keyboard =
        CKeyboard::CreateKeyboard(127, kKeyColour, kKeyColour, 120, kKeyCommandBase, 92, 113, 101);
    keyboard->clickSound = clickEffect;
    // The box starts with the name already in the record, so OK without typing keeps it.
    nameBox = keyboard->AddTextBox(127, 85, 79, 101, 159, 20, record.playerName, kMaxNameLength, 0);
    nameBox->SetBorder(true, kKeyColour);
    SetInputFocus(nameBox);

    okCaption_ = AddText(u"OK", 160, 185, 102);
    okCaption_->SetAlignment(1, 1);
    okButton = new CFilledRect(145, 175, 101, 30, 16, kKeyColour, true, true);
    okButton->SetOpacity(180);
    okButton->SetBorder(true, kKeyColour);
    // OnTap recognises OK by this command alone; it lies below kKeyCommandBase, apart from the
    // commands given to the keys.
    okButton->command = kOkCommand;
    AddElement(okButton);
    // Enter on a real keyboard is OK.
    keyboard->SetEnterElement(okButton);
}

CLabel* CResultEntryScreen::AddText(const char16_t* text, int x, int y, int z)
{
    auto* label = new CLabel(CWString(text), x, y, z, true, false, -1);
    label->SetFont(LoadFont(123, u"GIF"));
    // The element list holds the label from here on; the returned pointer is for later changes and
    // for TearDown.
    AddElement(label);
    return label;
}

// Taps

void CResultEntryScreen::OnTap(CVisual* element, int /*x*/, int /*y*/)
{
    if (CKeyboard* keyboard = CKeyboard::Current()) keyboard->HandleCommand(element);
    // StoreName clears record_, so a further OK tap after saving does nothing.
    if (element->command != kOkCommand || !record_) return;
    // Must come before TearDown, which destroys the name box the text is read from.
    StoreName();
    TearDown();
    ScreenRegistry::SwitchTo(screenid::kScoreTable);
}

void CResultEntryScreen::StoreName()
{
    // Whatever the field holds, an empty name included.
    CWString name;
    nameBox->GetText(name);
    // The record belongs to `table`, so this is the name SaveScores writes below.
    record_->playerName = name;
    tournament_->player = name;
    {
        // The player and the record's name agree in the store whatever happens between them.
        platform::StoreTransaction scope;
        // SaveScores writes only the score subkeys, so the tournament's own player value needs
        // this separate write.
        WriteString(KeyAt(tournament_->path), u"TOURNAMENT_PLAYER", name);
        table->SaveScores();
        scope.Commit();
    }
    // Both pointers are dropped before the table and the list that own their targets.
    record_ = nullptr;
    tournament_ = nullptr;
    table.reset();
    tournaments.reset();
}

void CResultEntryScreen::TearDown()
{
    // The keyboard takes its keys and the name field with it.
    for (CVisual* element : {static_cast<CVisual*>(panel), static_cast<CVisual*>(resultText),
                             static_cast<CVisual*>(playerLabel), static_cast<CVisual*>(okCaption_),
                             static_cast<CVisual*>(okButton)})
        RemoveElement(element);
    CKeyboard::DestroyKeyboard();
    // The elements are off the screen now; clearing the borrowed pointers keeps later code from
    // reaching them, and the next Enter builds new ones.
    panel = okButton = nullptr;
    resultText = playerLabel = okCaption_ = nullptr;
    nameBox = nullptr;
}
