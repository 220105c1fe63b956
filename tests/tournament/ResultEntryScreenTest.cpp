// The result entry screen in-process: the form built from the record just stored, typing on the
// on-screen and a real keyboard, and OK storing the name and handing over to the score table.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameApp.h"
#include "core/RegistryStore.h"
#include "platform/sys/ResourceDir.h"
#include "scene/SceneFixture.h"
#include "sound/SoundState.h"
#include "support/StoreFaults.h"
#include "support/TempStore.h"
#include "tournament/DateText.h"
#include "tournament/RecordKeys.h"
#include "support/SeedScores.h"
#include "tournament/ResultEntryScreen.h"
#include "tournament/ScoreTable.h"
#include "tournament/ScoreTableScreen.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"
#include "ui/FilledRect.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

namespace {
using Entry = testsupport::SeedEntry;

constexpr uint32_t kJuly4 = 1783155900;
// The middle of the OK button, which starts at (145, 175) and is 30 wide and 16 high.
constexpr int kOkX = 160, kOkY = 183;

// Runs the entry screen together with the real score table screen, so that a test can follow OK
// from the typed name through the store to the highlighted row. The two screens take the
// tournament and the rank from globals, which the constructor and destructor reset so that no test
// sees another's values.
class ResultEntryScreenTest : public SceneTest {
protected:
    ResultEntryScreenTest() : previousResources_(platform::ResourceDir()), game_(GameConfig())
    {
        platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
        currentTournamentId = 0;
        lastRecordedRank = -1;
        soundOn = musicOn = musicPlaying = false;
        // The registry gets both screens and DestroyAll ends them, so the fixture never deletes
        // these pointers itself.
        entry_ = new CResultEntryScreen;
        table_ = new CScoreTableScreen;
        ScreenRegistry::AddScreen(entry_);
        ScreenRegistry::AddScreen(table_);
    }
    ~ResultEntryScreenTest() override
    {
        // The screens go first, while game_ and store_ still exist: members are destroyed only
        // after this body has run.
        ScreenRegistry::DestroyAll();
        platform::SetResourceDir(previousResources_);
        currentTournamentId = 0;
        lastRecordedRank = -1;
        soundOn = musicOn = true;
    }

    // The local tournament played under `player` with these scores; the last game is the
    // record at `rank`.
    void Seed(const char* player, const std::vector<Entry>& entries, int32_t rank)
    {
        testsupport::SeedLocalScores(player, entries);
        // Ranks count from 0 here and from 1 on the screen, so rank 1 reads "You are 2". A rank of
        // -1 means that no result was recorded.
        lastRecordedRank = rank;
    }
    // From a first screen that switches to the result entry at once, until it is entered.
    void Open()
    {
        auto* first = AddScreen(0);
        first->onEnter = [] { ScreenRegistry::SwitchTo(CResultEntryScreen::kId); };
        // Entering takes more than one frame. The limit of four keeps a screen that is never
        // entered from hanging the test; the checks that follow then fail instead.
        for (int i = 0; i < 4 && !entry_->entered; ++i) Frame();
    }
    void Tap(int x, int y)
    {
        // Both events are queued before the frame runs, so one Frame handles the whole tap.
        ScreenRegistry::QueueStylusDown(x, y);
        ScreenRegistry::QueueStylusUp(x, y);
        Frame();
    }
    // A lower-case key of the keyboard at (92, 113).
    void TapKey(char key)
    {
        // Keys are 14 pixels apart both ways, and indent shifts each row to the right. For 'j',
        // row 2 and position 6, the tap goes to x = 92 + 40 + 84 = 216 and y = 113 + 28 = 141.
        const char* rows[] = {"\\1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
        const int indent[] = {0, 30, 40, 50};
        for (int row = 0; row < 4; ++row)
            if (const char* at = std::strchr(rows[row], key)) {
                Tap(92 + indent[row] + 14 * static_cast<int>(at - rows[row]), 113 + 14 * row);
                return;
            }
        // Reached for a character on none of the four rows, such as a capital letter; those go in
        // through OnTextInput.
        ADD_FAILURE() << key;
    }
    // Just right of the first row, whose 13 keys take up 13 * 14 = 182 pixels.
    void TapBackspace() { Tap(92 + 185, 113); }
    // Frames until the score table is current and entered.
    void SettleOnTable()
    {
        // Being current isn't enough: the table builds its rows on entering, so both conditions
        // must hold before a test looks at it.
        for (int i = 0; i < 4 && !(ScreenRegistry::Current() == table_ && table_->entered); ++i) Frame();
        ASSERT_EQ(ScreenRegistry::Current(), table_);
    }
    static CWString StoredPlayer()
    {
        // Starts as "?" so that an empty result has to come from ReadString and can't be the
        // initial value.
        CWString player(u"?");
        ReadString(KeyAt(ChildPath(CTournamentList::TournamentsPath(), CWString(u"0"))),
                   u"TOURNAMENT_PLAYER", player);
        return player;
    }
    // Reads through a new list and table, past whatever the screens hold in memory. The record is
    // returned by value because the table ends here; the rank must exist, as the pointer isn't
    // checked.
    static ScoreRecord StoredRecord(int32_t rank)
    {
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        CScoreTable table;
        table.LoadScores(*list.FindTournament(0));
        return *table.GetScore(rank);
    }
    std::string Name() const { return entry_->nameBox->text.ToUtf8(); }

    TempStore store_;
    std::string previousResources_;
    CGameApp game_;
    CResultEntryScreen* entry_;
    CScoreTableScreen* table_;
};
}  // namespace

TEST_F(ResultEntryScreenTest, TheFormShowsTheResultAndTheLastName)
{
    Seed("Player", {{1, "Player", kJuly4}}, 0);
    Open();
    ASSERT_TRUE(entry_->entered);
    // Rank 0 is shown as place 1, and the score of 1 comes from the seeded record.
    EXPECT_EQ(entry_->resultText->text.ToUtf8(),
              "You  are  1.  Score  =  1.  Time :  " + ShortDateText(kJuly4).ToUtf8());
    EXPECT_EQ(entry_->resultText->anchorX, 30);
    EXPECT_EQ(entry_->resultText->anchorY, 55);
    EXPECT_TRUE(CWString::Equals(entry_->playerLabel->text, u"Player :  "));

    CTextBox* box = entry_->nameBox;
    EXPECT_EQ(Name(), "Player");
    EXPECT_EQ(box->x, 85);
    EXPECT_EQ(box->y, 79);
    EXPECT_EQ(box->z, 102);
    EXPECT_EQ(box->width, 159);
    EXPECT_EQ(box->height, 20);
    EXPECT_EQ(box->maxLength, 15);
    EXPECT_EQ(box->borderColour, 0x204E63u);
    // The box has the focus from the start, so typing works without a tap on it first.
    EXPECT_TRUE(box->HasFocus());

    CKeyboard* keyboard = CKeyboard::Current();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->screen, entry_);
    EXPECT_EQ(keyboard->commandBase, 1000);
    EXPECT_EQ(entry_->okButton->command, CResultEntryScreen::kOkCommand);
    Rect ok;
    entry_->okButton->GetRect(ok);
    EXPECT_EQ(ok.left, 145);
    EXPECT_EQ(ok.top, 175);
    EXPECT_EQ(ok.Width(), 30);
    EXPECT_EQ(ok.Height(), 16);
    EXPECT_EQ(entry_->panel->opacity, 100u);
}

TEST_F(ResultEntryScreenTest, ALowerRankAndNoDate)
{
    // A date of 0 stands for no date and is shown as three dots.
    Seed("Player", {{900, "Ann"}, {500, "Player", 0}}, 1);
    Open();
    EXPECT_EQ(entry_->resultText->text.ToUtf8(), "You  are  2.  Score  =  500.  Time :  ...");
}

TEST_F(ResultEntryScreenTest, OkStoresTheTypedNameAndTheTableHighlightsIt)
{
    Seed("Player", {{900, "Ann"}, {500, "Player"}, {100, "Bob"}}, 1);
    Open();
    // Six backspaces for the six letters of "Player", which the form filled in.
    for (int i = 0; i < 6; ++i) TapBackspace();
    EXPECT_EQ(Name(), "");
    TapKey('j');
    TapKey('o');
    // Text arrives as a whole string and adds to what was tapped: "jo" and "e B" make "joe B".
    game_.OnTextInput("e B");  // a real keyboard
    Frame();
    EXPECT_EQ(Name(), "joe B");
    Tap(kOkX, kOkY);

    // The form is gone with the keyboard.
    EXPECT_EQ(CKeyboard::Current(), nullptr);
    EXPECT_EQ(InputFocus(), nullptr);
    EXPECT_EQ(entry_->elements.Count(), 0);
    EXPECT_EQ(entry_->table, nullptr);
    EXPECT_EQ(entry_->tournaments, nullptr);

    SettleOnTable();
    // The name went into both the record and the tournament's player, so the table finds row 1 as
    // the player's own.
    EXPECT_EQ(table_->HighlightedRow(), 1);
    EXPECT_EQ(StoredRecord(1).playerName.ToUtf8(), "joe B");
    EXPECT_EQ(StoredRecord(1).score, 500u);
    // Only the record at lastRecordedRank is renamed; its neighbour keeps its name.
    EXPECT_EQ(StoredRecord(0).playerName.ToUtf8(), "Ann");
    EXPECT_EQ(StoredPlayer().ToUtf8(), "joe B");
}

TEST_F(ResultEntryScreenTest, OkWhoseScoresCannotBeStoredKeepsTheOldNameInBothPlaces)
{
    Seed("Player", {{10, "Player"}}, 0);
    Open();
    TapKey('x');
    // Set after Seed and Open, so that only the save made by OK fails.
    testsupport::FailWritesOf("SCORE_LOG");
    Tap(kOkX, kOkY);
    // The failed save doesn't hold the player on the form: the table still opens.
    SettleOnTable();
    EXPECT_EQ(StoredRecord(0).playerName.ToUtf8(), "Player");
    EXPECT_EQ(StoredPlayer().ToUtf8(), "Player") << "the tournament's player must match its record";
}

TEST_F(ResultEntryScreenTest, EnterOnARealKeyboardIsOk)
{
    Seed("Player", {{10, "Player"}}, 0);
    Open();
    // Backspace takes the "r" and the next call adds "!", which turns "Player" into "Playe!".
    game_.OnKeyDown(InputEvent::kKeyBackspace, KeyList{});
    game_.OnTextInput("!");
    game_.OnKeyDown(InputEvent::kKeyEnter, KeyList{});
    game_.OnTextInput("x");  // after OK: nobody types any more
    Frame();
    SettleOnTable();
    EXPECT_EQ(StoredRecord(0).playerName.ToUtf8(), "Playe!");
    EXPECT_EQ(StoredPlayer().ToUtf8(), "Playe!");
}

TEST_F(ResultEntryScreenTest, AnEmptyNameIsStoredAsEmptyAndOpensTheNextForm)
{
    Seed("Player", {{10, "Player"}}, 0);
    Open();
    // Two more than the name has letters, so backspace also meets an empty box and must leave it
    // empty.
    for (int i = 0; i < 8; ++i) TapBackspace();
    Tap(kOkX, kOkY);
    SettleOnTable();
    EXPECT_EQ(StoredRecord(0).playerName.ToUtf8(), "");
    EXPECT_EQ(StoredPlayer().ToUtf8(), "");
}

TEST_F(ResultEntryScreenTest, TheNameTakesAtMostFifteenCharacters)
{
    Seed("Player", {{10, "Player"}}, 0);
    Open();
    // "Player" uses 6 of the 15 places, so 9 of these 20 letters fit, a to i, and the rest are
    // dropped.
    game_.OnTextInput("abcdefghijklmnopqrst");
    Frame();
    EXPECT_EQ(Name(), "Playerabcdefghi");
    // The on-screen keyboard is held to the same limit as typed text.
    TapKey('z');
    EXPECT_EQ(Name(), "Playerabcdefghi");
}

TEST_F(ResultEntryScreenTest, TapsBesideTheFormDoNothing)
{
    Seed("Player", {{10, "Player"}}, 0);
    Open();
    // The points miss the name box, the keys and the OK button.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{25, 45}, {300, 230}, {60, 100}}) Tap(x, y);
    EXPECT_EQ(ScreenRegistry::Current(), entry_);
    EXPECT_EQ(Name(), "Player");
}

TEST_F(ResultEntryScreenTest, WithoutARecordedResultItGoesOnToTheTable)
{
    // With rank -1 there is no record to name, so the screen passes straight on and leaves neither
    // a form nor a keyboard behind.
    Seed("Player", {{10, "Player"}}, -1);
    Open();
    SettleOnTable();
    EXPECT_EQ(CKeyboard::Current(), nullptr);
    EXPECT_EQ(entry_->elements.Count(), 0);
}
