// The score table screen in-process: what it builds from the store, the highlight and the
// player's own line, Clear, and where its buttons lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/sys/ResourceDir.h"
#include "scene/SceneFixture.h"
#include "sound/SoundState.h"
#include "support/TempStore.h"
#include "tournament/DateText.h"
#include "tournament/RecordKeys.h"
#include "tournament/ScoreTable.h"
#include "support/SeedScores.h"
#include "tournament/ScoreTableScreen.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"
#include "ui/FilledRect.h"
#include "ui/Label.h"
#include "ui/NumberImage.h"

namespace {
using Entry = testsupport::SeedEntry;

// HighlightTops finds the highlighted rows by this fill colour.
constexpr Colour kHighlight = 0x0FA300;

// A test fills the store with Seed, sets the globals, opens the table with ShowScreen and then
// reads back the elements the screen built, mostly as lines of text. The store outlives Restart,
// so one test can show the same data several times with other globals.
class ScoreTableScreenTest : public SceneTest {
protected:
    ScoreTableScreenTest() : previousResources_(platform::ResourceDir())
    {
        platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
        currentTournamentId = 0;
        lastRecordedRank = -1;
        openedFromTournaments = false;
        soundOn = false;
        musicOn = false;
        musicPlaying = false;
        // Last, so that the screens are made after the resource directory and the globals are set.
        Restart();
    }
    ~ScoreTableScreenTest() override
    {
        ScreenRegistry::DestroyAll();
        platform::SetResourceDir(previousResources_);
        currentTournamentId = 0;
        lastRecordedRank = -1;
        openedFromTournaments = false;
    }

    // Stores a tournament (the local one unless an id is given) with these scores.
    TournamentRecord Seed(const std::vector<Entry>& entries, const char* player = "Ann",
                          uint32_t id = 0, const char* title = "", uint32_t start = 0,
                          uint32_t end = 0)
    {
        TournamentRecord t;
        t.player = CWString(player);
        t.title = CWString(title);
        t.id = id;
        t.startDate = start;
        t.endDate = end;
        // Id 0 is the local tournament, which currentTournamentId selects by default; for another
        // id the test must set that global itself before ShowScreen.
        return testsupport::SeedScores(t, entries);
    }

    // A fresh registry: the score table and stand-ins for the screens the table leads to.
    void Restart()
    {
        // Pointers to the earlier screen or its elements are no longer valid after this; screen_
        // is replaced below.
        ScreenRegistry::DestroyAll();
        ScreenRegistry::Reset();
        screen_ = new CScoreTableScreen;
        ScreenRegistry::AddScreen(screen_);
        // The ids that Menu, Start and Back lead to, in that order.
        for (int32_t id : {1, 2, 9}) AddScreen(id);
    }

    // From the program's start, through a first screen that switches to `id` at once, until the
    // score table is current and entered.
    void ShowScreen(int32_t id)
    {
        // Adds screen 0 and waits for entered to become true, so a test that calls this more than
        // once calls Restart before each further visit.
        auto* first = AddScreen(0);
        first->onEnter = [id] { ScreenRegistry::SwitchTo(id); };
        for (int i = 0; i < 4 && !screen_->entered; ++i) Frame();
        ASSERT_EQ(ScreenRegistry::Current(), screen_);
        ASSERT_TRUE(screen_->entered);
    }

    void Tap(int x, int y)
    {
        ScreenRegistry::Current()->QueueStylusDown(x, y);
        ScreenRegistry::Current()->QueueStylusUp(x, y);
        // One frame handles the tap; a test that expects another screen afterwards runs one more.
        Frame();
    }

    // Every text line of the screen below the title, top first, as "rank|name|score|date".
    std::vector<std::string> Lines()
    {
        // Nested maps sort the cells by themselves: rows by anchorY from the top, and cells within
        // a row by anchorX from the left, in whatever order the screen added them.
        std::map<int, std::map<int, std::string>> byRow;
        for (int i = 0; i < screen_->elements.Count(); ++i) {
            CVisual* e = screen_->elements.At(i);
            auto* text = dynamic_cast<CTextImage*>(e);
            // The title is anchored at 107, so it and whatever stands above it are left out.
            if (!text || e->anchorY <= 107) continue;
            std::string cell;
            // A number is read from its value, not from its text, so it has to be told apart from
            // the other texts first.
            if (auto* number = dynamic_cast<CNumberImage*>(e))
                cell = std::to_string(number->GetValue());
            else
                cell = text->text.ToUtf8();
            byRow[e->anchorY][e->anchorX] = cell;
        }
        std::vector<std::string> lines;
        for (const auto& [y, cells] : byRow) {
            std::string line;
            for (const auto& [x, cell] : cells) line += (line.empty() ? "" : "|") + cell;
            // The row's y goes in front only now, because the loop above uses an empty line to
            // tell that no separator is due yet. A finished line reads "143:2|Ann|800|...".
            line = std::to_string(y) + ":" + line;
            lines.push_back(line);
        }
        return lines;
    }

    // Gives the elements that are a T or derived from it and that match accepts, in the screen's
    // order. The screen owns them, so search again after Clear or Restart instead of keeping the
    // pointers.
    template <typename T>
    std::vector<T*> Find(auto&& match)
    {
        std::vector<T*> found;
        for (int i = 0; i < screen_->elements.Count(); ++i)
            if (auto* e = dynamic_cast<T*>(screen_->elements.At(i)); e && match(*e)) found.push_back(e);
        return found;
    }

    std::vector<CTextImage*> TextsWith(const std::string& prefix)
    {
        // With start position 0, rfind can match only at the beginning, which makes this a prefix
        // test.
        return Find<CTextImage>([&](CTextImage& t) { return t.text.ToUtf8().rfind(prefix, 0) == 0; });
    }
    std::vector<CFilledRect*> WithCommand(int32_t command)
    {
        return Find<CFilledRect>([&](CFilledRect& r) { return r.command == command; });
    }
    std::vector<CLabel*> Labels(const char* text)
    {
        return Find<CLabel>([&](CLabel& l) { return l.text.ToUtf8() == text; });
    }
    // Rows carrying the highlight, by their top.
    std::vector<int> HighlightTops()
    {
        std::vector<int> tops;
        for (CFilledRect* r : Find<CFilledRect>([](CFilledRect& r) { return r.fillColour == kHighlight; }))
            tops.push_back(r->y);
        return tops;
    }

    TempStore store_;
    CScoreTableScreen* screen_;

private:
    std::string previousResources_;
};
}  // namespace

TEST_F(ScoreTableScreenTest, EmptyTableShowsHeadingTitleAndBarsButNoRows)
{
    // 4 is the id of the score table screen. Nothing was seeded, so it starts from an empty store.
    ShowScreen(4);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(screen_->HighlightedRow(), -1);
    const auto title = TextsWith("Tournament: ");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0]->text.ToUtf8(), "Tournament: Local till ...");
    EXPECT_EQ(title[0]->anchorX, 10);
    EXPECT_EQ(title[0]->anchorY, 107);
    // Title bar and bottom bar, both gold.
    const auto bars = Find<CFilledRect>([](CFilledRect& r) { return r.fillColour == 0x00D3FF; });
    ASSERT_EQ(bars.size(), 2u);
    // The sum accepts the bars at 97 and 218 in either order.
    EXPECT_EQ(bars[0]->y + bars[1]->y, 97 + 218);
    // Texts are image visuals too and have to be filtered out to leave the real pictures.
    const auto pictures = Find<CImageVisual>([](CImageVisual& p) { return !dynamic_cast<CTextImage*>(&p); });
    ASSERT_EQ(pictures.size(), 2u);  // background and heading; no back arrow
    EXPECT_EQ(WithCommand(CScoreTableScreen::kClearCommand).size(), 1u);
    EXPECT_TRUE(WithCommand(CScoreTableScreen::kBackCommand).empty());
    EXPECT_TRUE(Labels("Back").empty());
    // Opening the table created the local tournament under its default name.
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    ASSERT_NE(list.FindTournament(0), nullptr);
    EXPECT_EQ(list.FindTournament(0)->player.ToUtf8(), "Player");
}

TEST_F(ScoreTableScreenTest, ShowsFiveRowsHighlightsThePlayersFirstAndDatesThem)
{
    const uint32_t when = 1780000000;
    // Seven scores for five rows, with "Ann" at places 2, 4 and 6: only the first of them may be
    // highlighted, and the last two scores stay off the table.
    Seed({{900, "Bob", when}, {800, "Ann"}, {700, "Cy"}, {600, "Ann", when + 60}, {500, "Di"},
          {400, "Ann"}, {300, "Ed"}});
    ShowScreen(4);
    const std::string at = LongDateText(when).ToUtf8();
    const std::string later = LongDateText(when + 60).ToUtf8();
    // Rows are 18 pixels apart, from 125 to 197. The player's own line at 228 shows ".." for its
    // rank because that row is already among the five above.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "125:1|Bob|900|" + at, "143:2|Ann|800|...", "161:3|Cy|700|...",
                           "179:4|Ann|600|" + later, "197:5|Di|500|...",
                           "228:..|Your  Score  :|800|..."}));
    // Counted from 0, so 1 is the second row; its bar starts at 133, 10 pixels above the anchor of
    // its text at 143.
    EXPECT_EQ(screen_->HighlightedRow(), 1);
    EXPECT_EQ(HighlightTops(), std::vector<int>{133});
}

TEST_F(ScoreTableScreenTest, OwnLineFollowsTheLastRecordedRankElseThePlayersRowWhereverItRanks)
{
    struct Case {
        int32_t lastRank;
        const char* player;
        const char* ownLine;  // nullptr: no own line
    };
    // A last rank from 0 to 4 picks that record, whoever's name it has. Otherwise the player's
    // first row is used, and without one there is no own line. Rank 5 with "Ann" therefore falls
    // back to her 800, while "Ed", at index 5, is shown with rank 6 and 400.
    const Case cases[] = {
        {3, "Ann", "228:..|Your  Score  :|600|..."},  // the last game, not the player's best
        {0, "Zed", "228:..|Your  Score  :|900|..."},  // no row of the player's, still the result
        {5, "Ann", "228:..|Your  Score  :|800|..."},  // outside the first five: the highlight
        {-1, "Ann", "228:..|Your  Score  :|800|..."},
        {-1, "Zed", nullptr},
        {-1, "Ed", "228:6|Your  Score  :|400|..."},   // below the first five: its rank shows
        {6, "Ed", "228:6|Your  Score  :|400|..."},
        {6, "Zed", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lastRank) + " " + c.player);
        Restart();
        // Restart leaves the store alone, so the scores of the case before have to be deleted
        // here.
        DeleteKeyTree(KeyAt(CTournamentList::TournamentsPath()));
        Seed({{900, "Bob"}, {800, "Ann"}, {700, "Cy"}, {600, "Ann"}, {500, "Di"}, {400, "Ed"},
              {300, "Ann"}},
             c.player);
        lastRecordedRank = c.lastRank;
        ShowScreen(4);
        const auto lines = Lines();
        // Both branches below use lines.back(), which needs at least one line.
        ASSERT_GE(lines.size(), 5u);
        if (c.ownLine)
            EXPECT_EQ(lines.back(), c.ownLine);
        else
            EXPECT_EQ(lines.size(), 5u) << lines.back();
    }
}

TEST_F(ScoreTableScreenTest, OnlineTournamentHasItsTitleAndNoClear)
{
    const uint32_t end = 1790000000;
    Seed({{50, "Ann"}}, "Ann", 42, "Spring Cup", 1780000000, end);
    // An end date of 0 gives "..." in the title, and a tournament without scores still shows its
    // title.
    Seed({}, "Bo", 43, "Open", 0, 0);
    struct Case {
        uint32_t id;
        std::string title;
    };
    const Case cases[] = {
        {42, "Tournament: 42  Spring Cup  till  " + LongDateText(end).ToUtf8()},
        {43, "Tournament: 43  Open  till  ..."},
    };
    for (const Case& c : cases) {
        Restart();
        // Set before ShowScreen, because the screen picks its tournament when it is entered.
        currentTournamentId = c.id;
        ShowScreen(4);
        const auto title = TextsWith("Tournament: ");
        ASSERT_EQ(title.size(), 1u);
        EXPECT_EQ(title[0]->text.ToUtf8(), c.title);
        EXPECT_TRUE(WithCommand(CScoreTableScreen::kClearCommand).empty());
        EXPECT_TRUE(Labels("Clear").empty());
    }
}

TEST_F(ScoreTableScreenTest, ClearEmptiesTheLocalTableButKeepsThePlayer)
{
    Seed({{900, "Ann"}, {800, "Bob"}}, "Ann");
    lastRecordedRank = 0;
    ShowScreen(4);
    // Two score rows and the player's own line.
    ASSERT_EQ(Lines().size(), 3u);
    ASSERT_EQ(Labels("Clear").size(), 1u);

    Tap(290, 105);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(lastRecordedRank, -1);
    EXPECT_EQ(screen_->HighlightedRow(), -1);
    EXPECT_EQ(WithCommand(CScoreTableScreen::kClearCommand).size(), 1u);  // built again, Clear included
    EXPECT_EQ(ScreenRegistry::Current()->id, 4);

    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    ASSERT_NE(list.FindTournament(0), nullptr);
    // "Ann" and not the default "Player": the tournament kept its data and wasn't just made anew.
    EXPECT_EQ(list.FindTournament(0)->player.ToUtf8(), "Ann");
    CScoreTable table;
    table.LoadScores(*list.FindTournament(0));
    EXPECT_EQ(table.Count(), 0);
}

TEST_F(ScoreTableScreenTest, ClearCommandLeavesAnOnlineTableAlone)
{
    Seed({{900, "Ann"}}, "Ann", 7, "Cup");
    currentTournamentId = 7;
    ShowScreen(4);
    // An online table has no Clear button to tap, so a rectangle with the same command is passed
    // straight to OnTap. It is never added to the screen and ends with the test.
    CFilledRect stray(0, 0, 0, 1, 1, 0, true, true);
    stray.command = CScoreTableScreen::kClearCommand;
    screen_->OnTap(&stray, 0, 0);
    // The one score row and the own line are both still there.
    EXPECT_EQ(Lines().size(), 2u);
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    // Reads the store as well, since the lines alone show only what the screen has drawn.
    CScoreTable table;
    table.LoadScores(*list.FindTournament(7));
    EXPECT_EQ(table.Count(), 1);
}

TEST_F(ScoreTableScreenTest, ButtonsLeadWhereTheyShould)
{
    struct Case {
        bool fromTournaments;
        int x, y;
        int32_t next;
    };
    const Case cases[] = {
        {false, 20, 45, 1},   // Menu ball
        {false, 280, 45, 2},  // Start ball
        {true, 30, 64, 9},    // Back
        {false, 30, 64, 4},   // no Back on a visit from the menu: the tap does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Restart();
        // Has to come before ShowScreen, as the screen decides on entering whether to build Back.
        openedFromTournaments = c.fromTournaments;
        ShowScreen(4);
        EXPECT_EQ(Labels("Back").size(), c.fromTournaments ? 1u : 0u);
        Tap(c.x, c.y);
        // Tap has run one frame; this one gives a switch asked for by the tap time to take place.
        Frame();
        EXPECT_EQ(ScreenRegistry::Current()->id, c.next);
        // The last case stays on the table, so its elements must not be gone.
        if (c.next != 4) {
            EXPECT_FALSE(openedFromTournaments);  // leaving clears it
            EXPECT_EQ(screen_->elements.Count(), 0);
        }
    }
}

TEST_F(ScoreTableScreenTest, StartStopsTheMenuMusic)
{
    // Set by hand while musicOn is false, so the test follows only this flag and needs no real
    // playback.
    musicPlaying = true;
    ShowScreen(4);
    Tap(280, 45);
    EXPECT_FALSE(musicPlaying);
}

TEST_F(ScoreTableScreenTest, LongTextsStopShortOfTheirNeighbours)
{
    // Forty wide letters can't fit in the name column, and the nine-digit score next to it takes
    // more room than usual.
    const std::string longName(40, 'W');
    const std::string longTitle = "The Very Long Title Of A Tournament Somebody Made Up";
    Seed({{123456789, longName.c_str()}, {5, "Ann"}}, "Ann", 9, longTitle.c_str());
    currentTournamentId = 9;
    ShowScreen(4);
    const auto names = TextsWith("WWWW");
    const auto scores = Find<CNumberImage>([](CNumberImage& n) { return n.value == 123456789; });
    ASSERT_EQ(names.size(), 1u);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(names[0]->x, 32);
    EXPECT_LT(names[0]->x + names[0]->width, scores[0]->x);
    // The exact length depends on the font, so the test only asks that the name was shortened and
    // that more than five letters are left.
    EXPECT_GT(names[0]->text.Length(), 5);
    EXPECT_LT(names[0]->text.Length(), 40);
    // Cut at a character, so the whole of the shortened text is drawn.
    EXPECT_EQ(names[0]->width, names[0]->surface->GetWidth());

    const auto title = TextsWith("Tournament: 9  The Very");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_LE(title[0]->x + title[0]->width, 314);  // inside the bar's border
    EXPECT_NE(title[0]->text.ToUtf8().find("Tournament: 9  The Very Long"), std::string::npos);
    // The title gives way, not the end.
    const std::string titleText = title[0]->text.ToUtf8();
    // 11 is the length of "  till  ...": two spaces, four letters, two spaces and three dots.
    EXPECT_EQ(titleText.substr(titleText.size() - 11), "  till  ...");

    EXPECT_EQ(TextsWith("Ann")[0]->text.ToUtf8(), "Ann");  // short names whole
}
