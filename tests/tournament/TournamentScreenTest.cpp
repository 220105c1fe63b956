// The tournament screen in-process: the main view built from the store, scrolling, selecting,
// the login dialog with its keyboard and fields, and where the buttons lead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/sys/LocalTime.h"
#include "platform/sys/ResourceDir.h"
#include "scene/SceneFixture.h"
#include "sound/SoundState.h"
#include "support/SeedScores.h"
#include "support/TempStore.h"
#include "tournament/DateText.h"
#include "tournament/ScoreTableScreen.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentScreen.h"
#include "tournament/TournamentState.h"
#include "ui/FilledRect.h"
#include "ui/ImageVisual.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

namespace {
// Row fills of tournaments that are still running: the chosen one and the others. Ended
// tournaments get fills different from both.
constexpr Colour kCurrentRow = 0x0FA300;
constexpr Colour kOtherRow = 0x646464;
// Points to tap, in screen pixels. A tap on kUp raises firstVisible and moves on through the list;
// kDown lowers it again.
constexpr int kUp[2] = {285, 15}, kDown[2] = {305, 15};
constexpr int kMenu[2] = {25, 221}, kHof[2] = {250, 221}, kPlay[2] = {294, 221}, kSync[2] = {105, 221};
// These points also lie inside the main view's Menu and Synchronize rectangles, so what a tap here
// does depends on whether the dialog is open.
constexpr int kCancel[2] = {37, 223}, kDialogSync[2] = {125, 223};

// Runs the real tournament and score table screens in a registry, beside plain screens that only
// serve as destinations. Tests seed the store first, call Open, then tap and look at the screen's
// elements.
class TournamentScreenTest : public SceneTest {
protected:
    // The old folder is saved in the initializer list, before the body replaces it, so that the
    // destructor can put it back.
    TournamentScreenTest() : previousResources_(platform::ResourceDir())
    {
        platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
        // A month before the seeded tournaments end.
        platform::PinLocalTime(kNow);
        // These globals are shared by the whole process, so they are set before the screens are
        // built and again on the way out.
        currentTournamentId = 0;
        openedFromTournaments = false;
        soundOn = musicOn = musicPlaying = false;
        screen_ = new CTournamentScreen;
        table_ = new CScoreTableScreen;
        // The fixture keeps plain pointers to both screens and deletes neither; teardown goes
        // through ScreenRegistry::DestroyAll.
        ScreenRegistry::AddScreen(screen_);
        ScreenRegistry::AddScreen(table_);
        // Menu leads to screen 1 and Play to screen 2.
        for (int32_t id : {1, 2}) AddScreen(id);
    }
    ~TournamentScreenTest() override
    {
        // The screens go first, while store_ still exists: members are destroyed only after this
        // body has run.
        ScreenRegistry::DestroyAll();
        platform::SetResourceDir(previousResources_);
        platform::UnpinLocalTime();
        currentTournamentId = 0;
        openedFromTournaments = false;
        soundOn = musicOn = true;
    }

    // Online tournaments 1..count after the local one; tournament i ends at kEnd + i.
    static void SeedTournaments(int count)
    {
        // Rows follow the store's order, so the local tournament has to be seeded first. It then
        // has index 0, and tournament i has index i.
        testsupport::SeedLocalScores("Player", {});
        for (int i = 1; i <= count; ++i) {
            TournamentRecord t;
            t.id = static_cast<uint32_t>(i);
            t.title = CWString::FromUtf8("Cup " + std::to_string(i));
            t.player = CWString(u"ann");
            t.endDate = kEnd + static_cast<uint32_t>(i);
            testsupport::SeedScores(t, {});
        }
    }
    // From a first screen that switches here at once, until this screen is current and entered.
    void Open()
    {
        auto* first = AddScreen(0);
        first->onEnter = [] { ScreenRegistry::SwitchTo(CTournamentScreen::kId); };
        Settle(screen_);
    }
    void Settle(CScreen* screen)
    {
        // A switch may need more than one frame, so up to four are run until the screen is both
        // current and entered. The assertion that follows leaves only this helper on failure; the
        // calling test goes on.
        for (int i = 0; i < 4 && !(ScreenRegistry::Current() == screen && screen->entered); ++i) Frame();
        ASSERT_EQ(ScreenRegistry::Current(), screen);
    }
    void Tap(const int (&at)[2]) { Tap(at[0], at[1]); }
    void Tap(int x, int y)
    {
        // Press and release are queued together and handled in one frame. When the tap switches
        // screens, Settle has to follow before the new screen is examined.
        ScreenRegistry::Current()->QueueStylusDown(x, y);
        ScreenRegistry::Current()->QueueStylusUp(x, y);
        Frame();
    }
    // Rows start at y 30 and are 19 pixels apart, so row 3 is tapped at 30 + 57 + 8 = 95. r counts
    // from the first visible row, not from the start of the list.
    void TapRow(int r) { Tap(160, 30 + 19 * r + 8); }

    template <typename T>
    std::vector<T*> Find(auto&& match)
    {
        // The pointers belong to the screen. A tap can rebuild the rows, so search again after it
        // and do not keep old results.
        std::vector<T*> found;
        for (CVisual* e : screen_->elements)
            if (auto* t = dynamic_cast<T*>(e); t && match(*t)) found.push_back(t);
        return found;
    }
    // The row labels, top first.
    std::vector<std::string> Rows()
    {
        // Row labels are recognised by z 100. They are sorted by their y position, so the result
        // does not depend on the order of the elements.
        std::vector<std::string> rows;
        for (CLabel* l : Find<CLabel>([](CLabel& l) { return l.z == 100; })) rows.push_back(l->text.ToUtf8());
        std::sort(rows.begin(), rows.end(), [this](const std::string& a, const std::string& b) {
            return RowTop(a) < RowTop(b);
        });
        return rows;
    }
    int RowTop(const std::string& text)
    {
        // Gives the label's y, or -1 when no row has exactly this text.
        for (CLabel* l : Find<CLabel>([&](CLabel& l) { return l.z == 100 && l.text.ToUtf8() == text; }))
            return l->y;
        return -1;
    }
    // The highlighted rows by their command.
    std::vector<int32_t> Highlighted()
    {
        // Commands count rows on the screen from 307, not tournaments: with firstVisible 1,
        // tournament 4 stands in row 3 and has command 307 + 3 = 310.
        std::vector<int32_t> commands;
        for (CFilledRect* r : Find<CFilledRect>([](CFilledRect& r) { return r.z == 99 && r.fillColour == kCurrentRow; }))
            commands.push_back(r->command);
        return commands;
    }
    std::string Info()
    {
        // The info bar's label is recognised by its anchor. None or several of them give a text
        // that matches no expectation and shows up readably in the failure.
        const auto found = Find<CLabel>([](CLabel& l) { return l.anchorX == 8 && l.anchorY == 188; });
        return found.size() == 1 ? found[0]->text.ToUtf8() : "(no info)";
    }
    static uint32_t StoredCurrentId()
    {
        RegistryKey key;
        OpenAppKey(key);
        // Starts at an id that no test uses, so it cannot be mistaken for a selection.
        uint32_t id = 12345;
        ReadDword(key, u"CURRENT_TORNAMENT_ID", id);
        return id;
    }
    // Uses the program's own date formatter, so the expected rows do not depend on how dates are
    // written.
    std::string End(int i) const { return LongDateText(kEnd + static_cast<uint32_t>(i)).ToUtf8(); }

    static constexpr uint32_t kEnd = 1790000000;
    static constexpr uint32_t kNow = kEnd - 30 * 86400;
    TempStore store_;
    CTournamentScreen* screen_;
    CScoreTableScreen* table_;

private:
    std::string previousResources_;
};
}  // namespace

// Main view

TEST_F(TournamentScreenTest, MainViewHasItsBarsArrowsAndButtons)
{
    Open();
    struct Case {
        int x, y, z, width, height;
        int32_t command;
        Colour fill;
        uint32_t opacity;
    };
    // The commands tie each area to its button: 301 Menu, 302 Hof, 303 Play, 306 Synchronize, and
    // 304 and 305 the two arrows. The rectangles with command 0 are the background and the two
    // bars.
    const Case rects[] = {
        {0, 0, 0, 320, 240, 0, 0x000000, 255},        {5, 7, 1, 310, 17, 0, 0x00D3FF, 100},
        {280, 10, 4, 11, 11, 304, 0, 0},              {300, 10, 4, 11, 11, 305, 0, 0},
        {5, 186, 1, 310, 17, 0, 0x00D3FF, 100},       {274, 211, 1, 40, 20, 303, 0xFFFFFF, 150},
        {230, 211, 1, 40, 20, 302, 0xFFFFFF, 150},    {5, 211, 1, 40, 20, 301, 0xFFFFFF, 150},
        {65, 211, 1, 80, 20, 306, 0xFFFFFF, 150},
    };
    for (const Case& c : rects) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Position and z together identify a rectangle, and exactly one may match, so a view built
        // twice over would fail here.
        const auto found = Find<CFilledRect>([&](CFilledRect& r) { return r.x == c.x && r.y == c.y && r.z == c.z; });
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->width, c.width);
        EXPECT_EQ(found[0]->height, c.height);
        EXPECT_EQ(found[0]->command, c.command);
        EXPECT_EQ(found[0]->opacity, c.opacity);
        // The arrow areas have opacity 0 and paint nothing, so their fill colour does not matter.
        if (c.opacity > 0) {
            EXPECT_EQ(found[0]->fillColour, c.fill);
        }
        EXPECT_TRUE(found[0]->enabled);
    }
    struct Text {
        const char* text;
        int anchorX, anchorY, z;
    };
    for (const Text& t : {Text{"Tournaments:", 7, 9, 2}, Text{"Play", 284, 223, 2}, Text{"Hof", 240, 223, 2},
                          Text{"Menu", 10, 223, 2}, Text{"Synchronize...", 70, 223, 2}}) {
        SCOPED_TRACE(t.text);
        const auto found = Find<CLabel>([&](CLabel& l) { return l.text.ToUtf8() == t.text; });
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->anchorX, t.anchorX);
        EXPECT_EQ(found[0]->anchorY, t.anchorY);
        EXPECT_EQ(found[0]->z, t.z);
        EXPECT_EQ(found[0]->GetFont(), screen_->font);
        // The labels lie above their buttons, z 2 over z 1. They have to be disabled for a tap on
        // the text to reach the rectangle that carries the command.
        EXPECT_FALSE(found[0]->enabled);
    }
    // The two halves of the arrow picture.
    const auto arrows = Find<CImageVisual>([](CImageVisual& p) { return p.z == 3; });
    ASSERT_EQ(arrows.size(), 2u);
    for (CImageVisual* arrow : arrows) {
        Rect rect;
        arrow->GetRect(rect);
        EXPECT_EQ(rect.Width(), 11);
        EXPECT_EQ(rect.Height(), 11);
        // Both arrows are cut from one picture: the left from column 0, the right from column 11.
        EXPECT_EQ(arrow->srcX, arrow->x == 280 ? 0 : 11);
    }
}

TEST_F(TournamentScreenTest, OnlyTheLocalTournamentIsRowZeroHighlighted)
{
    Open();
    // The row says "Local" where others show their id. The empty title leaves the wide gap, and an
    // end date of 0 is shown as "...".
    EXPECT_EQ(Rows(), std::vector<std::string>{"0. Local    till  ..."});
    EXPECT_EQ(Highlighted(), std::vector<int32_t>{307});
    EXPECT_EQ(Info(), "0    till  ...");
    // Opening the view created the local tournament.
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->player.ToUtf8(), "Player");
}

TEST_F(TournamentScreenTest, RowsShowNumberIdTitleAndEndInStoreOrder)
{
    SeedTournaments(2);
    // No current id is stored yet, so opening the screen keeps this value.
    currentTournamentId = 2;
    Open();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"0. Local    till  ...", "1. 1  Cup 1  till  " + End(1),
                                                "2. 2  Cup 2  till  " + End(2)}));
    // A label sits 2 pixels below the top of its row: 30 + 38 + 2 = 70 for row 2.
    EXPECT_EQ(RowTop("2. 2  Cup 2  till  " + End(2)), 30 + 19 * 2 + 2);
    EXPECT_EQ(Highlighted(), std::vector<int32_t>{309});
    const auto others = Find<CFilledRect>([](CFilledRect& r) { return r.z == 99 && r.fillColour == kOtherRow; });
    EXPECT_EQ(others.size(), 2u);
    EXPECT_EQ(Info(), "2  Cup 2  till  " + End(2));
}

TEST_F(TournamentScreenTest, TenTournamentsScrollTwiceAndNoFurther)
{
    // Nine and the local one make ten. Eight rows fit, so firstVisible stops at 10 - 8 = 2 and the
    // third tap on kUp has no effect.
    SeedTournaments(9);
    Open();
    ASSERT_EQ(Rows().size(), 8u);
    Tap(kDown);  // nothing above the first row
    EXPECT_EQ(screen_->firstVisible, 0);
    Tap(kUp);
    Tap(kUp);
    Tap(kUp);
    EXPECT_EQ(screen_->firstVisible, 2);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows.front(), "2. 2  Cup 2  till  " + End(2));
    EXPECT_EQ(rows.back(), "9. 9  Cup 9  till  " + End(9));
    Tap(kDown);
    EXPECT_EQ(screen_->firstVisible, 1);
    EXPECT_EQ(Rows().front(), "1. 1  Cup 1  till  " + End(1));
}

// Selecting

TEST_F(TournamentScreenTest, SelectingARowStoresItAtOnceAndSurvivesLeaving)
{
    SeedTournaments(9);
    Open();
    Tap(kUp);
    TapRow(3);  // tournament 4 at firstVisible 1
    EXPECT_EQ(currentTournamentId, 4u);
    // The choice is already in the store while the screen is still open, so it does not depend on
    // leaving in an orderly way.
    EXPECT_EQ(StoredCurrentId(), 4u);
    EXPECT_EQ(Highlighted(), std::vector<int32_t>{310});
    EXPECT_EQ(Info(), "4  Cup 4  till  " + End(4));

    Tap(kMenu);
    Settle(ScreenRegistry::FindById(1));
    // The same screen object is entered again, so its firstVisible is still there when the rows
    // are rebuilt.
    ScreenRegistry::SwitchTo(CTournamentScreen::kId);
    Settle(screen_);
    // Scroll position and highlight as they were.
    EXPECT_EQ(screen_->firstVisible, 1);
    EXPECT_EQ(Highlighted(), std::vector<int32_t>{310});
}

TEST_F(TournamentScreenTest, FewerTournamentsThanTheScrollShowNoRowsUntilScrolledBack)
{
    SeedTournaments(9);
    Open();
    Tap(kUp);
    Tap(kUp);
    Tap(kMenu);
    Settle(ScreenRegistry::FindById(1));
    {
        // The store is changed while another screen is current; the tournament screen picks this
        // up when it is entered again. Removing from the end keeps the local tournament and Cup 1.
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        while (list.Count() > 2) list.RemoveTournament(list.Count() - 1);
    }
    ScreenRegistry::SwitchTo(CTournamentScreen::kId);
    Settle(screen_);
    // firstVisible is still 2, but the last index is now 1, so no row is left to show. Each tap on
    // kDown then brings one back: index 1 first, then index 0.
    EXPECT_TRUE(Rows().empty());
    Tap(kDown);
    EXPECT_EQ(Rows(), std::vector<std::string>{"1. 1  Cup 1  till  " + End(1)});
    Tap(kDown);
    EXPECT_EQ(Rows().size(), 2u);
}

// Ended and pending tournaments, long titles

TEST_F(TournamentScreenTest, AnEndedTournamentIsDimmedAndPlayOnItIsRefusedWithAMessage)
{
    SeedTournaments(2);
    // Tournament 1 ended a minute ago; tournament 2 is still running.
    platform::PinLocalTime(kEnd + 1 + 60);
    {
        // Tournament 2 was seeded to end at kEnd + 2, which is also past at the pinned time of
        // kEnd + 61. Its end is moved to a day after kEnd to keep it running.
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        TournamentRecord running = *list.FindTournament(2);
        running.endDate = kEnd + 86400;
        list.SaveTournament(running);
    }
    Open();
    // Looks the row up afresh at each call, because taps rebuild the rows. Command 308 is row 1
    // and 309 is row 2.
    const auto rowColour = [this](int32_t command) {
        const auto rows = Find<CFilledRect>([&](CFilledRect& r) { return r.z == 99 && r.command == command; });
        return rows.size() == 1 ? rows[0]->fillColour : 0xFFFFFFFFu;
    };
    // Kept as a value, to compare with the same row's colour once it is selected.
    const Colour endedColour = rowColour(308);
    EXPECT_NE(endedColour, kOtherRow);
    EXPECT_EQ(rowColour(309), kOtherRow);
    // The row keeps its text.
    EXPECT_EQ(Rows()[1], "1. 1  Cup 1  till  " + End(1));

    TapRow(1);
    EXPECT_EQ(currentTournamentId, 1u);
    EXPECT_NE(rowColour(308), kCurrentRow);  // the highlight is dimmed too
    EXPECT_NE(rowColour(308), endedColour);
    // The message stays up for about two seconds inside the tap's single frame and is gone when
    // Tap returns. The hook on presenting is therefore the place to catch its text, and the tick
    // count shows how long it lasted.
    const uint32_t before = platform::TickCount();
    std::string shown;
    app_.onPresent = [&](uint32_t) {
        for (CLabel* l : Find<CLabel>([](CLabel& l) { return l.z == 10001; })) shown = l->text.ToUtf8();
    };
    Tap(kPlay);
    // The hook holds references to locals of this test, so it must not stay installed after they
    // are gone.
    app_.onPresent = nullptr;
    EXPECT_EQ(shown, "This tournament has ended!");
    EXPECT_GE(platform::TickCount() - before, 2000u);
    EXPECT_LT(platform::TickCount() - before, 2200u);
    Frame();
    EXPECT_EQ(ScreenRegistry::Current(), screen_);
    EXPECT_TRUE(Find<CLabel>([](CLabel& l) { return l.z == 10001; }).empty());

    // A running one starts its game.
    TapRow(2);
    Tap(kPlay);
    Settle(ScreenRegistry::FindById(2));
}

TEST_F(TournamentScreenTest, ARowWhoseResultIsNotSentYetCarriesAMark)
{
    SeedTournaments(3);
    {
        // Both tables have a row for ann, the tournament's player, but only the one in tournament
        // 1 carries the two further values, 60 and "1A/2B". That difference decides the mark; the
        // name alone does not.
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        // 1: a game played here; 2: only the server's table, the player's row included; 3: nothing.
        testsupport::SeedScores(*list.FindTournament(1), {{500, "ann", 60, "1A/2B"}, {900, "zoe"}});
        testsupport::SeedScores(*list.FindTournament(2), {{700, "ann"}, {900, "zoe"}});
    }
    Open();
    const auto marks = Find<CFilledRect>([](CFilledRect& r) { return r.z == 100; });
    ASSERT_EQ(marks.size(), 1u);
    // The mark is in row 1, 5 pixels below its top: 30 + 19 + 5 = 54.
    EXPECT_EQ(marks[0]->y, 30 + 19 * 1 + 5);
    EXPECT_GT(marks[0]->x, 290);
    // A disabled mark takes no taps, so the row beneath it stays selectable over its whole width.
    EXPECT_FALSE(marks[0]->enabled);
    // A tap rebuilds the rows, and the mark with them.
    const int markX = marks[0]->x;
    // The row under the mark is still the row's.
    TapRow(1);
    EXPECT_EQ(currentTournamentId, 1u);
    // The text stops short of the mark.
    for (CLabel* l : Find<CLabel>([](CLabel& l) { return l.z == 100; }))
        EXPECT_LT(l->x + l->width, markX) << l->text.ToUtf8();
}

TEST_F(TournamentScreenTest, ALongTitleGivesWayToTheEndDateInTheRowAndTheInfoBar)
{
    testsupport::SeedLocalScores("Player", {});
    TournamentRecord t;
    t.id = 77;
    t.title = CWString::FromUtf8("A Title Long Enough To Push Everything Behind It Off The Row Twice Over");
    t.player = CWString(u"ann");
    t.endDate = kEnd;
    testsupport::SeedScores(t, {});
    currentTournamentId = 77;
    Open();
    // The end date must survive whole at the end of the text; it is the title that gets shortened.
    // So the title's beginning has to be found below and its last words must be missing.
    const std::string till = "  till  " + LongDateText(kEnd).ToUtf8();
    const auto rows = Find<CLabel>([](CLabel& l) { return l.z == 100 && l.text.ToUtf8().rfind("1. 77  A Title", 0) == 0; });
    const auto info = Find<CLabel>([](CLabel& l) { return l.anchorX == 8 && l.anchorY == 188; });
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(info.size(), 1u);
    for (CLabel* l : {rows[0], info[0]}) {
        const std::string text = l->text.ToUtf8();
        SCOPED_TRACE(text);
        // Guards the subtraction in the next check: the sizes are unsigned, and a shorter text
        // would make it wrap round.
        ASSERT_GT(text.size(), till.size());
        EXPECT_EQ(text.substr(text.size() - till.size()), till);
        EXPECT_NE(text.find("A Title Long"), std::string::npos);
        EXPECT_EQ(text.find("Twice Over"), std::string::npos);
        // The bars run from x 5 to 315, so the text has to end inside them.
        EXPECT_LE(l->x + l->width, 314);
    }
    EXPECT_EQ(info[0]->text.ToUtf8().rfind("77  A Title", 0), 0u);
}

// Buttons

TEST_F(TournamentScreenTest, ButtonsLeadToTheirScreens)
{
    SeedTournaments(2);
    Open();
    TapRow(2);
    Tap(kPlay);
    Settle(ScreenRegistry::FindById(2));
    // The game reads the chosen tournament.
    EXPECT_EQ(currentTournamentId, 2u);

    ScreenRegistry::SwitchTo(CTournamentScreen::kId);
    Settle(screen_);
    Tap(kHof);
    Settle(table_);
    // The flag is set on the way to the score table and is cleared again once its Back button has
    // led here.
    EXPECT_TRUE(openedFromTournaments);
    // The table's Back button leads here again.
    ScreenRegistry::Current()->QueueStylusDown(20, 64);
    Frame();
    Settle(screen_);
    EXPECT_FALSE(openedFromTournaments);

    Tap(kMenu);
    Settle(ScreenRegistry::FindById(1));
}

// Login dialog

TEST_F(TournamentScreenTest, DialogOffersTheStoredAliasAndHidesThePassword)
{
    RegistryKey key;
    OpenAppKey(key);
    // The alias has to be stored before the dialog opens, because the name box is filled from it.
    WriteString(key, u"USER_ALIAS", CWString(u"alice"));
    Open();
    Tap(kSync);
    ASSERT_TRUE(screen_->dialogOpen);

    CTextBox* name = screen_->nameBox;
    CTextBox* password = screen_->passwordBox;
    ASSERT_NE(name, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(name->text.ToUtf8(), "alice");
    EXPECT_TRUE(name->HasFocus());
    EXPECT_FALSE(name->password);
    EXPECT_TRUE(password->password);
    EXPECT_TRUE(password->text.ToUtf8().empty());
    for (CTextBox* box : {name, password}) {
        // Both boxes share everything but their y, so one loop covers them.
        EXPECT_EQ(box->x, 90);
        EXPECT_EQ(box->z, 1004);
        EXPECT_EQ(box->width, 225);
        EXPECT_EQ(box->height, 21);
        EXPECT_EQ(box->maxLength, 32);
        EXPECT_EQ(box->borderColour, 0xC8C8C8u);
    }
    EXPECT_EQ(name->y, 49);
    EXPECT_EQ(password->y, 86);
    CKeyboard* keyboard = CKeyboard::Current();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->screen, screen_);
    // Starting at 1000 keeps the keys' commands apart from those of the main view, where the
    // buttons begin at 301 and the eight rows take 307 to 314.
    EXPECT_EQ(keyboard->commandBase, 1000);

    // The cover takes the taps meant for the main view: a row tap changes nothing.
    TapRow(0);
    EXPECT_TRUE(screen_->dialogOpen);
    const auto headings = Find<CLabel>([](CLabel& l) { return l.text.ToUtf8() == "LOGIN"; });
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(headings[0]->anchorX, 160);
    EXPECT_EQ(headings[0]->spacing, 3);
}

TEST_F(TournamentScreenTest, TypingReachesTheFocusedField)
{
    Open();
    Tap(kSync);
    // The name box has the focus when the dialog opens, so this text goes there without a tap.
    ScreenRegistry::Current()->QueueTypedText(u"bob");
    Frame();
    Tap(200, 96);  // the password field takes the focus
    EXPECT_TRUE(screen_->passwordBox->HasFocus());
    ScreenRegistry::Current()->QueueTypedText(u"s3cret");
    // Queued events are handled in order within one frame: the backspace comes after the text and
    // removes its last letter, leaving "s3cre".
    ScreenRegistry::Current()->QueueTypedKey(InputEvent::kKeyBackspace);
    Frame();
    EXPECT_EQ(screen_->nameBox->text.ToUtf8(), "bob");
    EXPECT_EQ(screen_->passwordBox->text.ToUtf8(), "s3cre");
}

TEST_F(TournamentScreenTest, CancelClosesTheDialogAndKeepsTheMainView)
{
    SeedTournaments(1);
    Open();
    const auto before = Rows();
    // Counted before the dialog opens. The dialog adds its elements to the same screen, so an
    // equal count after Cancel shows that it took all of them away again.
    const int count = screen_->elements.Count();
    Tap(kSync);
    EXPECT_GT(screen_->elements.Count(), count);
    Tap(kCancel);
    EXPECT_FALSE(screen_->dialogOpen);
    EXPECT_EQ(CKeyboard::Current(), nullptr);
    // The pointer is cleared along with the box, so code that uses nameBox has to expect null
    // while the dialog is closed.
    EXPECT_EQ(screen_->nameBox, nullptr);
    EXPECT_EQ(screen_->elements.Count(), count);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(ScreenRegistry::Current(), screen_);
    // And opens again.
    Tap(kSync);
    EXPECT_TRUE(screen_->dialogOpen);
    EXPECT_NE(CKeyboard::Current(), nullptr);
}

TEST_F(TournamentScreenTest, EmptyFieldsLeaveTheDialogOpenAndShowNothing)
{
    Open();
    Tap(kSync);
    // Counted with the dialog already open. No alias is stored, so both boxes are empty, and an
    // unchanged count means that no message was added.
    const int count = screen_->elements.Count();
    Tap(kDialogSync);
    EXPECT_TRUE(screen_->dialogOpen);
    EXPECT_EQ(screen_->elements.Count(), count);
}
