// The game screen around the board: scoring, the board-cleared bonus, levels, pause and the
// recording of a finished game.
#include <gtest/gtest.h>

#include <string>

#include "anim/ScoreFlightAction.h"
#include "anim/TimeBarAction.h"
#include "game/GameLog.h"
#include "game/GameFixture.h"
#include "platform/presenter/KeyCode.h"
#include "rules/MoveCode.h"
#include "rules/PieceRandom.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "ui/ImageVisual.h"
#include "ui/NumberLabel.h"

namespace {
using Cells = std::vector<std::pair<int, int>>;

class GameScreenTest : public GameFixture {
protected:
    GameScreenTest() { StartFirstLevel(); }

    // Fills the area except the two cells a domino dropped on (col0, row0 + 1) takes.
    void FillAllButDomino(int col0, int row0, int cols, int rows)
    {
        // Leaves (col0, row0) and the cell below it open, so no block is complete until the domino
        // lands. Tapping (col0, row0 + 1) then finishes all blocks of the area in one drop.
        for (auto cell : Area(col0, row0, cols, rows))
            if (!(cell.first == col0 && (cell.second == row0 || cell.second == row0 + 1))) Fill({cell});
        Hold(18);
    }
};

struct ScoreCase {
    const char* name;
    int cols, rows;
    uint32_t afterMs;  // since the multiplier last started
    int32_t multiplier;
    int32_t points;
};

// Points are multiplier * count * count / 10 with the fraction dropped: 300 * 81 / 10 = 2430, 300
// * 144 / 10 = 4320, and 39 * 81 / 10 = 315.9 becomes 315.
const ScoreCase kScoreCases[] = {
    {"OneBlockAtTheStart", 3, 3, 0, 300, 2430},
    {"TwoOverlappingBlocks", 3, 4, 0, 300, 4320},
    {"OneBlockAfterTwentySevenSeconds", 3, 3, 27000, 39, 315},
};

class ScoreTest : public GameScreenTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreTest, ABurstScoresMultiplierTimesCountSquaredOverTenAndRestartsTheMultiplier)
{
    const ScoreCase& c = GetParam();
    FillAllButDomino(0, 0, c.cols, c.rows);
    // Without this ball the burst would empty the board, which ends the level and adds a bonus to
    // the score.
    Fill({{7, 5}});  // keeps the board from being cleared
    Run(c.afterMs);
    ASSERT_EQ(game->Multiplier(), c.multiplier);

    TapCell(0, 1);

    EXPECT_EQ(game->Score(), c.points);
    EXPECT_EQ(game->bestLabel->GetValue(), c.points);
    EXPECT_EQ(game->Multiplier(), 300);
    // Level 1 asks for 15 pieces, and the drop used one.
    EXPECT_EQ(game->PiecesLeft(), 14);
    Run(3100);
    EXPECT_EQ(game->Multiplier(), 271) << "the count-down starts again at the burst";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScoreTest, ::testing::ValuesIn(kScoreCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(GameScreenTest, AFailedDropChangesNothing)
{
    Hold(18);
    // Lets the multiplier fall below its starting value, so that a wrong restart by the failed
    // drop would be noticed.
    Run(5000);
    const int32_t multiplier = game->Multiplier();
    // The domino's upper ball would land on row -1, so the drop is refused.
    TapCell(3, 0);
    EXPECT_EQ(game->Score(), 0);
    EXPECT_EQ(game->PiecesLeft(), 15);
    EXPECT_EQ(game->heldPiece, 18);
    EXPECT_EQ(game->Multiplier(), multiplier);
    EXPECT_TRUE(game->IsBoardEmpty());
}

TEST_F(GameScreenTest, ClearingTheBoardEndsTheLevelAndTheBonusArrivesOnlyAfterItsFlight)
{
    // Nothing else lies on the board, so bursting this block clears it.
    FillAllButDomino(2, 2, 3, 3);
    TapCell(2, 3);

    EXPECT_EQ(game->Score(), 2430);
    // The rest of the quota is waived rather than counted down to 14. The level is only marked as
    // ended here; the next one starts with the following Update.
    EXPECT_EQ(game->PiecesLeft(), 0);
    EXPECT_TRUE(game->levelPending);
    EXPECT_EQ(game->levelCounter, 1);
    EXPECT_EQ(game->clockAction, nullptr);

    // The flight lands between 1480 and 1540 ms after the drop. Until then the 10000 points belong
    // to neither the score nor the best score.
    Run(1480);
    EXPECT_EQ(game->Score(), 2430) << "the bonus is still flying";
    EXPECT_EQ(game->bestLabel->GetValue(), 2430);
    Run(60);
    EXPECT_EQ(game->Score(), 12430);
    EXPECT_EQ(game->bestLabel->GetValue(), 12430) << "the best score follows the bonus as well";
}

TEST_F(GameScreenTest, ABonusStillFlyingWhenThePlayerQuitsIsNotPaidToTheNextGame)
{
    FillAllButDomino(2, 2, 3, 3);
    TapCell(2, 3);
    // Stops in mid-flight, well before the number would land.
    Run(1000);
    const int elements = game->elements.Count();

    game->Leave();
    EXPECT_EQ(game->elements.Count(), elements - 1) << "the flying number leaves with the game";
    game->Enter();
    // Runs past the moment the old flight would have landed, so a leftover action would show up in
    // the new game's score.
    Run(2000);
    EXPECT_EQ(game->Score(), 0);
    EXPECT_EQ(game->bestLabel->GetValue(), 0);
}

TEST_F(GameScreenTest, PlacingTheLastPieceOfTheQuotaStartsTheNextLevel)
{
    // The label itself holds the count of pieces left, so setting it is enough to shorten the
    // level.
    game->piecesLeftLabel->SetValue(1);
    Hold(18);
    TapCell(0, 1);
    EXPECT_TRUE(game->levelPending);
    EXPECT_EQ(game->levelCounter, 1);
    game->Update();
    EXPECT_FALSE(game->levelPending);
    EXPECT_EQ(game->PiecesLeft(), 18);
    // The domino was still lying there; starting a level empties the board.
    EXPECT_TRUE(game->IsBoardEmpty());
}

TEST_F(GameScreenTest, LevelColoursRunTwoThreeZeroOneTwoWithTheAnchorDotNeverLikeTheBalls)
{
    const int32_t colours[] = {2, 3, 0, 1, 2};
    for (int level = 0; level < 5; ++level) {
        if (level > 0) {
            // True ends just the level, not the game; the Update after it starts the next one.
            game->EndGame(true);
            game->Update();
        }
        EXPECT_EQ(game->levelColour, colours[level]) << level;
        // Colour 3 is the one that needs the second anchor picture; the others use the first.
        const int variant = colours[level] == 3 ? 1 : 0;
        EXPECT_EQ(game->anchorVariant, variant);
        // Entry 12 is the centre of the 5 x 5 preview, 2 * 5 + 2, where the anchor sits.
        EXPECT_TRUE(game->preview.dots[12][4 + variant]->visible);
        EXPECT_NE(game->preview.dots[12][4 + variant]->surface, game->dotSurfaces[colours[level]]);
    }
}

struct QuotaCase {
    int32_t counter;
    int32_t pieces;
};

// Built on the plain fixture because the counter must be set before the first Update starts a
// level from it.
class QuotaTest : public GameFixture, public ::testing::WithParamInterface<QuotaCase> {};

TEST_P(QuotaTest, EachLevelAsksForItsQuota)
{
    game->levelCounter = GetParam().counter;
    game->Update();
    EXPECT_EQ(game->PiecesLeft(), GetParam().pieces);
}

// The counter starts at 0, so 0 stands for level 1. Counters 18 and 19 share the quota of 222.
INSTANTIATE_TEST_SUITE_P(Levels, QuotaTest,
                         ::testing::Values(QuotaCase{0, 15}, QuotaCase{1, 18}, QuotaCase{8, 40},
                                           QuotaCase{17, 111}, QuotaCase{18, 222}, QuotaCase{19, 222}),
                         [](const auto& tested) {
                             return "Counter" + std::to_string(tested.param.counter) + "Wants" +
                                    std::to_string(tested.param.pieces);
                         });

TEST_F(GameScreenTest, PauseStopsTheClockHidesTheBallsAndIgnoresTheBoard)
{
    Hold(18);
    TapCell(0, 1);
    Run(1000);
    const int32_t timeLeft = game->timeLabel->GetValue();
    int frames = 0;
    bool ballsHidden = true;
    // Starts at a value the label cannot match, so the later comparison fails if no paused frame
    // was seen.
    int32_t timeDuringPause = -1;
    // The tap on the pause button does not return until play resumes, so everything during the
    // pause has to happen in this callback, once per presented frame.
    app_.onPresent = [&](uint32_t) {
        ++frames;
        if (!game->paused) return;
        ballsHidden = ballsHidden && !game->balls[CGameScreen::CellIndex(0, 0)]->visible;
        timeDuringPause = game->timeLabel->GetValue();
        if (frames == 5) TapCell(5, 3);  // ignored while paused
        // Queued rather than tapped directly, so that the waiting pause picks it up as it would
        // real input.
        if (frames == 100) game->QueueStylusDown(210, 223);
    };
    game->OnTap(game->pauseArea, 210, 223);
    // The callback refers to locals of this test and must not outlive its use.
    app_.onPresent = nullptr;

    EXPECT_GE(frames, 100);
    // A few frames of slack for the queued tap to be picked up.
    EXPECT_LE(frames, 102) << "the pause ends with the next tap on its button";
    EXPECT_FALSE(game->paused);
    EXPECT_TRUE(ballsHidden);
    EXPECT_EQ(timeDuringPause, timeLeft);
    EXPECT_FALSE(game->Occupied(5, 3));
    EXPECT_TRUE(game->balls[CGameScreen::CellIndex(0, 0)]->visible);
    Run(1000);
    // The label falls by 10 a second. The pause lasted about 100 frames of 20 ms, so a clock left
    // running would have lost some 20 more.
    EXPECT_NEAR(game->timeLabel->GetValue(), timeLeft - 10, 1) << "the clock goes on from where it stopped";
}

TEST_F(GameScreenTest, LeavingMutedGivesTheVolumeBackForTheMenusAndTheNextGame)
{
    // Set before entering, because the volume to unmute to is read when the game is entered.
    SetVolume(200);
    game->Leave();
    game->Enter();  // saves 200 as the volume to unmute to
    game->OnTap(game->soundArea, 240, 223);
    ASSERT_EQ(GetVolume(), 0);
    game->Leave();
    EXPECT_EQ(GetVolume(), 200) << "the menus are not left silent";
    game->Enter();
    game->OnTap(game->soundArea, 240, 223);
    game->OnTap(game->soundArea, 240, 223);
    EXPECT_EQ(GetVolume(), 200) << "the next game's button mutes and unmutes again";
    // The volume outlives the fixture, so it is put back for the tests that follow.
    SetVolume(255);
}

// Losing the focus pauses as the pause button does (its picture shows paused); a second loss
// changes nothing and only the player's key resumes.
TEST_F(GameScreenTest, FocusLossPausesAsThePauseButtonUntilThePlayerResumes)
{
    StartFirstLevel();
    int frames = 0;
    bool showsPaused = true;
    app_.onPresent = [&](uint32_t) {
        ++frames;
        // Frames from 100 on are left out, as the key sent then ends the pause. The picture at 18
        // is the paused one, at 0 the running one.
        if (frames < 100) showsPaused = showsPaused && game->paused && game->pauseButton->srcX == 18;
        // A second loss in the middle of the pause must not toggle it off.
        if (frames == 50) game->AppendInput(InputEvent::kFocusLost, 0, 0);
        if (frames == 100) game->AppendInput(InputEvent::kCommandKey, static_cast<int32_t>(key::kP), 0);
    };
    // Like the pause button, this returns only after play has resumed.
    game->OnFocusLost();
    app_.onPresent = nullptr;
    EXPECT_GE(frames, 100);
    EXPECT_LE(frames, 102);
    EXPECT_TRUE(showsPaused);
    EXPECT_FALSE(game->paused);
    EXPECT_EQ(game->pauseButton->srcX, 0);
}

// M is the sound button: the same mute, the same unmute to the volume the game began with.
TEST_F(GameScreenTest, MKeyMutesAndUnmutesAsTheSoundButton)
{
    SetVolume(200);
    // Entering again makes 200 the volume that unmuting returns to.
    game->Leave();
    game->Enter();
    game->OnCommandKey(key::kM);
    EXPECT_EQ(GetVolume(), 0);
    game->OnCommandKey(key::kM);
    EXPECT_EQ(GetVolume(), 200);
    game->OnCommandKey('x');  // not a shortcut of the game
    EXPECT_EQ(GetVolume(), 200);
    SetVolume(255);
}

struct SoundButtonCase {
    const char* name;
    bool soundOn;
    int volume;
    int taps;
    int32_t frameX;  // 0 shows sound on, 18 off
};

// The button shows off when either the option is off or the volume is 0. In the last case two taps
// bring the volume back to 200, yet the option still keeps it silent.
const SoundButtonCase kSoundButtonCases[] = {
    {"SoundOn", true, 200, 0, 0},
    {"SoundOnMutedInGame", true, 200, 1, 18},
    {"SoundOnUnmutedAgain", true, 200, 2, 0},
    {"SoundOnAtVolumeZero", true, 0, 0, 18},
    {"SoundOffInTheOptions", false, 200, 0, 18},
    {"SoundOffMutedAndUnmuted", false, 200, 2, 18},
};

class SoundButtonTest : public GameScreenTest, public ::testing::WithParamInterface<SoundButtonCase> {
protected:
    // Restoring in the destructor also covers a test that stops at a failed assertion.
    ~SoundButtonTest() override
    {
        soundOn = savedSoundOn_;
        SetVolume(255);
    }
    // Initialised before the test body runs, so it holds the setting from before the case changed
    // it.
    bool savedSoundOn_ = soundOn;
};

TEST_P(SoundButtonTest, TheSoundButtonShowsWhatThePlayerWillHear)
{
    const SoundButtonCase& c = GetParam();
    // Leaving comes first because it can put back a volume of its own; entering last lets the
    // button pick up the new settings.
    game->Leave();
    soundOn = c.soundOn;
    SetVolume(c.volume);
    game->Enter();
    for (int i = 0; i < c.taps; ++i) game->OnTap(game->soundArea, 240, 223);
    EXPECT_EQ(game->soundButton->srcX, c.frameX);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundButtonTest, ::testing::ValuesIn(kSoundButtonCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(GameScreenTest, ABonusStillFlyingWhenTheGameEndsIsRecorded)
{
    FillAllButDomino(2, 2, 3, 3);
    TapCell(2, 3);
    // Remembered so the test can prove below that the bonus had no time to land.
    const uint32_t cleared = clock_.Now();
    // The player taps "GAME OVER" away at once, long before the number arrives.
    app_.onPresent = [&](uint32_t) { game->QueueStylusDown(1, 1); };
    // Waits for the message to be tapped away, then records. The 10000 points still in flight have
    // to be added first, giving 2430 + 10000.
    game->EndGame(false);
    app_.onPresent = nullptr;
    // If more time had passed, the bonus would have landed by itself and the recorded score would
    // prove nothing.
    ASSERT_LT(clock_.Now() - cleared, 1500u);

    CTournamentList list;
    CScoreTable table;
    table.LoadScores(*list.OpenCurrentTournament());
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.GetScore(0)->score, 12430u);
}

TEST_F(GameScreenTest, TimeRunningOutEndsTheGameAndRecordsIt)
{
    game->scoreLabel->SetValue(700);
    // A level lasts 90 seconds; this goes one frame beyond. Running the actions alone does not end
    // the game, the Update after it does.
    Run(90020);
    game->Update();
    EXPECT_TRUE(game->closeRequested);
    // Ranks count from 0, so this is the first place in an empty table.
    EXPECT_EQ(lastRecordedRank, 0);

    CTournamentList list;
    CScoreTable table;
    table.LoadScores(*list.OpenCurrentTournament());
    ASSERT_EQ(table.Count(), 1);
    EXPECT_EQ(table.GetScore(0)->score, 700u);
    EXPECT_EQ(table.GetScore(0)->playerName, CWString(u"Player"));
}

TEST_F(GameScreenTest, ResultsRankAgainstTheLocalTable)
{
    // A new result ranks ahead of equal ones: the second 500 takes rank 1 behind 900, and each 100
    // takes rank 3. The final 50 comes behind all six and misses the top five.
    const int32_t scores[] = {500, 900, 500, 100, 100, 100};
    const int32_t ranks[] = {0, 0, 1, 3, 3, 3};
    const bool topFive[] = {true, true, true, true, true, true};
    for (int k = 0; k < 6; ++k) {
        game->scoreLabel->SetValue(scores[k]);
        EXPECT_EQ(game->RecordResult(), topFive[k]) << k;
        EXPECT_EQ(lastRecordedRank, ranks[k]) << k;
    }
    game->scoreLabel->SetValue(50);
    EXPECT_FALSE(game->RecordResult());
    EXPECT_EQ(lastRecordedRank, 6);
}

TEST_F(GameScreenTest, ATournamentGameKeepsOnlyThePlayersBestWithItsLog)
{
    TournamentRecord online;
    online.id = 7;
    online.player = CWString(u"ann");
    online.startDate = 1000;
    online.seed = 5;
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    list.SaveTournament(online);
    // Set before entering again, so that the new game is played for this tournament and keeps a
    // log.
    currentTournamentId = 7;
    game->Leave();
    game->Enter();
    game->Update();
    ASSERT_NE(game->gameLog, nullptr);

    const int32_t scores[] = {800, 300, 900};
    // The 300 leaves the stored 800 alone and the 900 replaces it, with one row throughout.
    const uint32_t stored[] = {800, 800, 900};
    for (int k = 0; k < 3; ++k) {
        game->scoreLabel->SetValue(scores[k]);
        EXPECT_FALSE(game->RecordResult());
        // A tournament game has no place in the local table; -1 stands for that.
        EXPECT_EQ(lastRecordedRank, -1);
        // A new list reads the stored data again instead of trusting what is in memory.
        CTournamentList again;
        CScoreTable table;
        table.LoadScores(*again.OpenCurrentTournament());
        ASSERT_EQ(table.Count(), 1);
        EXPECT_EQ(table.GetScore(0)->score, stored[k]);
        // Tests that the log begins with a level start entry; rfind from position 0 can match only
        // at the front.
        EXPECT_EQ(table.GetScore(0)->log.ToUtf8().rfind("A1", 0), 0u) << table.GetScore(0)->log.ToUtf8();
    }
    currentTournamentId = 0;
}
}  // namespace

namespace {
struct NextCase {
    const char* name;
    uint32_t tournament;
    int32_t score;
    int earlierGames;  // local games of 1000 points recorded before
    int32_t next;
};

// With four games of 1000 points, 500 gets rank 4 and goes to screen 100; with five it gets rank 5
// and goes to screen 4. A score of 0 goes to 4 even though the table is empty.
const NextCase kNextCases[] = {
    {"TopFiveGoesToTheResultEntry", 0, 500, 4, 100},
    {"SixthGoesToTheScoreTable", 0, 500, 5, 4},
    {"ScoreZeroGoesToTheScoreTableEvenWithRoom", 0, 0, 0, 4},
    {"TournamentGameGoesToTheScoreTable", 7, 90000, 0, 4},
};

class NextScreenTest : public GameScreenTest, public ::testing::WithParamInterface<NextCase> {
protected:
    NextScreenTest()
    {
        ScreenRegistry::AddScreen(new CLogScreen(4, log_));
        ScreenRegistry::AddScreen(new CLogScreen(100, log_));
    }
};

TEST_P(NextScreenTest, GameOverSwitchesByTheRecordedRank)
{
    const NextCase& c = GetParam();
    // Records the earlier results directly, without going through the end of a game each time.
    for (int k = 0; k < c.earlierGames; ++k) {
        game->scoreLabel->SetValue(1000);
        game->RecordResult();
    }
    if (c.tournament != 0) {
        TournamentRecord online;
        online.id = c.tournament;
        online.player = CWString(u"ann");
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        list.SaveTournament(online);
        currentTournamentId = c.tournament;
    }
    game->scoreLabel->SetValue(c.score);
    game->EndGame(false);
    EXPECT_TRUE(game->closeRequested);
    // Ending the game only asks for the switch; the next frame step carries it out.
    ScreenRegistry::FrameStep(app_.BackBuffer());
    ASSERT_NE(ScreenRegistry::Current(), nullptr);
    EXPECT_EQ(ScreenRegistry::Current()->id, c.next);
    EXPECT_TRUE(game->IsBoardEmpty()) << "leaving resets the play";
    EXPECT_EQ(game->Multiplier(), 0);
    currentTournamentId = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, NextScreenTest, ::testing::ValuesIn(kNextCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(GameScreenTest, PreviewTurnsThePieceOnlyBelowItsTopRow)
{
    Hold(3);
    // The preview begins at y = 141. That single pixel row does not turn the piece, while 142
    // does.
    game->OnTap(game->previewArea, 290, 141);
    EXPECT_EQ(game->heldRotation, 0);
    game->OnTap(game->previewArea, 290, 142);
    EXPECT_EQ(game->heldRotation, 1);
    game->levelPending = true;
    game->OnTap(game->previewArea, 290, 170);
    EXPECT_EQ(game->heldRotation, 1) << "no turning between levels";
}

TEST_F(GameScreenTest, ReachingCounterEighteenAsksAreYouGenius)
{
    // With one piece left, the next drop ends the level and raises the counter to 18.
    game->levelCounter = 17;
    game->piecesLeftLabel->SetValue(1);
    Hold(18);
    std::vector<std::string> shown;
    // Messages are found by their z of 200. One stays up for many frames, so its text is noted
    // only when it differs from the last one.
    app_.onPresent = [&](uint32_t) {
        for (CVisual* e : game->elements)
            if (e->z == 200) {
                const auto text = e->DumpText();
                if (text && (shown.empty() || shown.back() != text->ToUtf8())) shown.push_back(text->ToUtf8());
            }
    };
    TapCell(0, 1);
    game->Update();
    app_.onPresent = nullptr;
    // The level shown is the counter plus one.
    EXPECT_EQ(shown, (std::vector<std::string>{"Are you genius?", "Level 19"}));
    EXPECT_EQ(game->PiecesLeft(), 222);
}

TEST_F(GameScreenTest, ATournamentGameLogsItsLevelsAndSeedsWithTheTournamentsOffset)
{
    TournamentRecord online;
    online.id = 9;
    online.player = CWString(u"bo");
    online.seed = 100000;
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    list.SaveTournament(online);
    currentTournamentId = 9;
    game->Leave();
    game->Enter();
    // Worked out before the Update, which spends 2 seconds on the level message before it takes
    // the seed.
    const uint32_t seedTick = clock_.Now() + 2000;  // the seed is taken after the level message
    game->Update();
    int frames = 0;
    app_.onPresent = [&](uint32_t) {
        // One queued tap resumes the game, which adds exactly one pause and one resume to the log.
        if (++frames == 50) game->QueueStylusDown(210, 223);
    };
    game->OnTap(game->pauseArea, 210, 223);
    app_.onPresent = nullptr;
    game->EndGame(true);
    currentTournamentId = 0;

    ASSERT_NE(game->gameLog, nullptr);
    // Level start, seed, pause, resume and level end, in that order.
    ASSERT_EQ(game->gameLog->Count(), 5);
    EXPECT_EQ(game->gameLog->At(2).code, CGameLog::kPause);
    EXPECT_EQ(game->gameLog->At(3).code, CGameLog::kResume);
    EXPECT_EQ(game->gameLog->At(4).code, CGameLog::kLevelEnd);
    EXPECT_EQ(game->gameLog->At(0).code, CGameLog::kLevelStart);
    EXPECT_EQ(game->gameLog->At(1).code, CGameLog::kSeed);
    // The tick contributes 0 to 15999 and the tournament's own seed is added, so the value lies
    // between 100000 and 115999.
    EXPECT_EQ(game->gameLog->At(1).value, static_cast<int32_t>(seedTick % 16000 + 100000));
}
}  // namespace

TEST_F(GameScreenTest, DestroyingTheScreenWithABonusInFlightPaysNothing)
{
    // The action list outlives the game screen's own part; a flight landing then would pay a
    // destroyed game.
    StartFirstLevel();
    game->ShowBonus(5000);
    // Makes sure a flight is really under way, as otherwise the test would pass without testing
    // anything.
    ASSERT_GT(game->scoreFlight->flights.Count(), 0);
    int landed = 0;
    // Replaces the handler that pays the score with a counter. The counter is a local of the test,
    // so it can still be read after the screen is gone.
    game->scoreFlight->onLanded = [&landed](int32_t) { ++landed; };
    // Destroys the game screen too, so nothing may be read through its pointer from here on.
    ScreenRegistry::DestroyAll();
    EXPECT_EQ(landed, 0);
}

TEST_F(GameScreenTest, ATournamentGameDrawsItsPiecesFromTheSeedAndLogsEveryDropOnTheLevelClock)
{
    TournamentRecord online;
    online.id = 11;
    online.player = CWString(u"cy");
    online.seed = 4242;
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    list.SaveTournament(online);
    currentTournamentId = 11;
    game->Leave();
    game->Enter();
    game->Update();
    currentTournamentId = 0;
    ASSERT_NE(game->gameLog, nullptr);
    ASSERT_EQ(game->gameLog->At(1).code, CGameLog::kSeed);
    // A second generator with the logged seed has to produce the same pieces, which lets a game be
    // followed from its log.
    rules::CPieceRandom pieces(static_cast<uint32_t>(game->gameLog->At(1).value));
    const int32_t first = pieces.Next();
    EXPECT_EQ(game->heldPiece, first);

    // Other draws (the rotate sound's) leave the piece sequence alone.
    game->OnTap(game->previewArea, 280, 160);
    // Draws from the C library's generator to show that the pieces do not come from it.
    std::rand();
    Run(1500);
    // The 5 seconds slept between pausing and resuming must not appear in the drop's time, which
    // stays at the 1500 ms played.
    game->PauseActions();
    clock_.Sleep(5000);
    game->ResumeActions();
    TapCell(3, 2);
    ASSERT_EQ(game->gameLog->Count(), 3);
    const CGameLog::Entry& entry = game->gameLog->At(2);
    EXPECT_EQ(entry.code, CGameLog::kDrop);
    rules::Drop drop;
    ASSERT_TRUE(rules::UnpackDrop(entry.value, drop));
    EXPECT_EQ(drop.ms, 1500) << "the pause is not on the level clock";
    EXPECT_EQ(drop.piece, first);
    EXPECT_EQ(drop.rotation, 1);
    // The logged cell is the one tapped, where the anchor lands.
    EXPECT_EQ(drop.cell, CGameScreen::CellIndex(3, 2));
    // The drop drew exactly one new piece, so both generators are still in step.
    EXPECT_EQ(game->heldPiece, pieces.Next());

    TapCell(3, 2);
    EXPECT_EQ(game->gameLog->Count(), 3) << "a drop that does not fit is not logged";
    // Passes the 90 seconds of the level without an Update, so the game has not yet been ended
    // although its clock has run out.
    Run(90000);
    // On an empty board the cell is free again, which leaves the expired clock as the reason for
    // refusing the drop.
    game->EmptyBoard();
    const int32_t held = game->heldPiece;
    TapCell(3, 2);
    EXPECT_EQ(game->gameLog->Count(), 3) << "no drop once the clock has run out";
    EXPECT_EQ(game->heldPiece, held);
}
