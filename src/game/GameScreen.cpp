/*
 * Plays the piece-dropping game: timed levels on a grid of cells, with score, pause, sound and a
 * saved result. Create builds the elements and has to run before Enter, which resets the game and
 * sets levelPending; the next Update then starts the level. A board tap runs through placing,
 * bursting and scoring in DropSequence. A level won or lost goes to EndGame, which leaves
 * levelPending set for the next level or records the result and changes screen. Score, pieces left
 * and multiplier have no variables of their own: the number labels hold them.
 */
#include "game/GameScreen.h"

#include "scene/AppLink.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "anim/CountdownAction.h"
#include "anim/EffectsRandom.h"
#include "anim/ScoreFlightAction.h"
#include "anim/ShatterAction.h"
#include "anim/TimeBarAction.h"
#include "core/WString.h"
#include "game/GameLog.h"
#include "rules/LevelRules.h"
#include "rules/MoveCode.h"
#include "rules/PieceTable.h"
#include "platform/clock/Clock.h"
#include "platform/presenter/KeyCode.h"
#include "platform/sys/LocalTime.h"
#include "scene/ResourceCache.h"
#include "scene/ScreenRegistry.h"
#include "screens/Settings.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"
#include "ui/FilledRect.h"
#include "ui/ImageVisual.h"
#include "ui/Label.h"
#include "ui/NumberImage.h"
#include "ui/NumberLabel.h"

namespace {

constexpr uint32_t kMessageTime = 2000;
constexpr int kBonusX = 136;
constexpr int kBonusY = 124;
constexpr int kBonusFlight = 1500;
constexpr int kShatterTime = 300;
constexpr int kSecondFrame = 18;

int32_t NowSeconds() { return static_cast<int32_t>(platform::LocalNow()); }

CWString Text(const char* utf8) { return CWString::FromUtf8(utf8); }
}  // namespace

CGameScreen::CGameScreen() : CScreen(kId) {}

CGameScreen::~CGameScreen()
{
    // The clock borrows its labels, so it must go before the elements do.
    DropTimers();
    if (scoreFlight) {
        // The action list finishes the flight after this part of the screen is gone; landing a
        // bonus then would pay it to a destroyed game.
        scoreFlight->Discard();
        scoreFlight->Release(true);
    }
}

// Resources and layout

void CGameScreen::Create()
{
    smallFont = LoadFont(139, u"GIF");
    messageFont = LoadFont(132, u"GIF");
    counterFont = LoadFont(123, u"GIF");
    LoadSounds();
    for (int c = 0; c < 4; ++c) {
        dotSurfaces[c] = LoadSurface(104 + c, u"GIF");
        ballSurfaces[c] = LoadSurface(109 + c, u"GIF");
    }
    // These repeat the pictures of dot colours 3 and 0. StartLevel picks variant 1 only when the
    // level's colour is 3, so the anchor picture is never the one used for the level's own dots.
    anchorSurfaces[0] = LoadSurface(107, u"GIF");
    anchorSurfaces[1] = LoadSurface(104, u"GIF");
    CreateLayout();
    preview.Create(*this, dotSurfaces, anchorSurfaces);
    board.Clear();

    // CreateLayout has to come first, as the flight is given scoreLabel. The screen takes its own
    // reference because it uses this one action for every game until the destructor releases it.
    scoreFlight = new CScoreFlightAction(this, scoreLabel);
    scoreFlight->AddRef();
    // A landing bonus is score like any other: the best label must follow it too.
    scoreFlight->onLanded = [this](int32_t points) { AddScore(points); };
    AddAction(scoreFlight);
    scoreFlight->StartAt(platform::TickCount());
    // Seeds std::rand, which picks the sound variants and, in games without a log, the pieces.
    // Tournament pieces come from pieceRandom, so picking a sound does not shift their sequence.
    std::srand(platform::TickCount());
}

void CGameScreen::LoadSounds()
{
    levelStartEffect = LoadEffect(152, u"WAVE");
    burstEffect = LoadEffect(164, u"WAVE");
    clearedEffect = LoadEffect(162, u"WAVE");
    noFitEffect = LoadEffect(151, u"WAVE");
    lostEffect = LoadEffect(168, u"WAVE");
    dropEffects = {LoadEffect(163, u"WAVE"), LoadEffect(161, u"WAVE"), LoadEffect(160, u"WAVE")};
    // Resources 153 to 159, one for each result of the std::rand() % 7 in OnTap.
    for (int k = 0; k < 7; ++k) rotateEffects[k] = LoadEffect(153 + k, u"WAVE");
    gameMusic = LoadMusic(149, u"PTMOD");
}

void CGameScreen::CreateLayout()
{
    AddImageFromResource(169, u"JPEG", 0, 0, 0, 0, 0, -1, -1, false);

    // A tap area is a rectangle at opacity 0 laid over the picture; OnTap acts on the command it
    // carries, not on its position among the elements.
    auto tapArea = [this](int x, int y, int z, int w, int h, int32_t command) {
        auto* area = new CFilledRect(x, y, z, w, h, 0, true, true);
        area->SetOpacity(0);
        area->command = command;
        AddElement(area);
        return area;
    };
    boardArea = tapArea(25, 40, 2, 223, 167, kBoardCommand);
    previewArea = tapArea(267, 141, 2, 47, 65, kPreviewCommand);

    auto number = [this](CBitmapFont* font, int x, int y, int z, int h, int v) {
        auto* label = new CNumberLabel(0, x, y, z, true, false, 0);
        label->SetFont(font);
        label->SetAlignment(h, v);
        AddElement(label);
        return label;
    };
    multiplierLabel = number(counterFont, 297, 230, 3, 1, 1);
    timeLabel = number(smallFont, 27, 11, 0, 0, 0);
    timeLabel->visible = false;
    scoreLabel = number(smallFont, 256, 23, 1, 0, 1);
    bestLabel = number(smallFont, 163, 23, 1, 0, 1);
    piecesLeftLabel = number(counterFont, 285, 70, 5, 1, 1);

    timeBar = AddImageFromResource(135, u"GIF", 50, 220, 20, 0, 0, 131, 8, true);
    exitButton = AddImageFromResource(131, u"GIF", 185, 220, 10, 0, 0, -1, -1, false);
    SetColorKeyFromPixel(exitButton, 0, 19);
    pauseButton = AddImageFromResource(130, u"GIF", 207, 220, 10, 0, 0, 18, 22, false);
    SetColorKeyFromPixel(pauseButton, 0, 0);
    soundButton = AddImageFromResource(129, u"GIF", 234, 220, 10, soundOn ? 0 : kSecondFrame, 0, 18, 22, false);
    SetColorKeyFromPixel(soundButton, 0, 0);
    exitArea = tapArea(185, 220, 10, 13, 13, kExitCommand);
    pauseArea = tapArea(207, 220, 10, 13, 13, kPauseCommand);
    soundArea = tapArea(234, 220, 10, 13, 13, kSoundCommand);
}

// Entering and leaving

void CGameScreen::Enter()
{
    levelPending = true;
    savedVolume = static_cast<uint32_t>(GetVolume());
    // A game quit while paused must not start paused.
    paused = false;
    pauseButton->SetSourceRect(0, 0, 18, 22);
    ShowSoundButton();
    EmptyBoard();
    preview.HideAll();
    if (MusicWanted()) {
        PlayMusic(gameMusic, true);
        musicPlaying = true;
    }
    levelCounter = 0;
    // StartLevel steps the colour before using it, so the first level gets colour 2, followed by
    // 3, 0 and 1.
    levelColour = 1;
    scoreLabel->SetValue(0);
    bestLabel->SetValue(0);
    lastRecordedRank = -1;
    gameLog.reset();

    CTournamentList list;
    const TournamentRecord* tournament = list.OpenCurrentTournament();
    CScoreTable table;
    table.LoadScores(*tournament);
    // The best label starts from the first entry of the table; with no entry it keeps the 0 set
    // above, and AddScore raises it from there.
    if (const ScoreRecord* best = table.GetScore(0)) bestLabel->SetValue(static_cast<int>(best->score));
    // Whether a log exists also decides where NextPiece draws from, so it has to be settled here,
    // before Update starts the first level.
    if (currentTournamentId != 0) gameLog = std::make_unique<CGameLog>(static_cast<int32_t>(tournament->startDate));
}

void CGameScreen::Leave()
{
    // The in-game mute belongs to the game: left on, the menus would stay silent and the next
    // Enter would save 0 as the volume to come back to, so the button could never unmute.
    if (GetVolume() == 0 && savedVolume > 0) SetVolume(static_cast<int>(savedVolume));
    ResetPlay();
}

void CGameScreen::ResetPlay()
{
    gameLog.reset();
    DropTimers();
    // A bonus still flying belongs to the game being left, not to the next one.
    scoreFlight->Discard();
    if (paused) {
        // Quitting from the pause: the flights and shatters run on in the next game.
        paused = false;
        ResumeActions();
    }
    multiplierLabel->SetValue(0);
    EmptyBoard();
    piecesLeftLabel->SetValue(0);
}

// Levels

void CGameScreen::Update()
{
    if (levelPending) StartLevel();
    // DropTimers clears clockAction when a level ends, so an expired clock is acted on once and
    // there is nothing to test between levels.
    if (clockAction && clockAction->finished) {
        if (soundOn) {
            StopMusic();
            PlayEffect(lostEffect, false);
        }
        ShowMessage(Text("Time's up!"), kMessageTime);
        EndGame(false);
    }
}

void CGameScreen::StartLevel()
{
    levelPending = false;
    Play(levelStartEffect);
    char caption[32];
    std::snprintf(caption, sizeof caption, "Level %i", static_cast<int>(levelCounter + 1));
    ShowMessage(Text(caption), kMessageTime);

    // The tick part lies between 0 and 15999: a tick count of 50123 gives 2123. A tournament adds
    // its own seed to that, and the log carries the sum, from which the level's pieces can be
    // drawn again.
    uint32_t seed = platform::TickCount() % 16000u;
    if (currentTournamentId != 0) {
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        if (const TournamentRecord* t = list.FindTournament(currentTournamentId)) seed += t->seed;
    }
    if (gameLog) {
        // The time is read after the caption has gone, close to the moment the clock starts below.
        // It also sets the offset for the pauses logged in this level.
        gameLog->AddLevelStart(NowSeconds());
        gameLog->AddSeed(static_cast<int32_t>(seed));
    }
    EffectsRandom::Seed(seed);
    // Has to happen before NextPiece below; otherwise a tournament level's first piece would come
    // from the previous state of the generator and not from the logged seed.
    pieceRandom.Seed(seed);

    // RotatePiece steps the rotation before showing the piece, so -1 makes the new piece appear in
    // rotation 0.
    heldRotation = -1;
    heldPiece = NextPiece();
    EmptyBoard();
    preview.HideAll();
    piecesLeftLabel->SetValue(rules::QuotaOf(levelCounter));
    levelColour = levelColour + 1 > 3 ? 0 : levelColour + 1;
    anchorVariant = levelColour == 3 ? 1 : 0;
    RotatePiece(heldPiece);

    DropTimers();
    timeBar->visible = true;
    timeLabel->SetValue(rules::kLevelMs);
    clockAction = new CTimeBarAction(timeBar, timeLabel, rules::kLevelMs);
    // The screen holds its own reference to both timers, since Update and the clock functions go
    // on reading them through these pointers until DropTimers releases them.
    clockAction->AddRef();
    multiplierAction = new CCountdownAction(multiplierLabel, rules::kMultiplierMs, rules::kMaxMultiplier,
                                            rules::kMinMultiplier, rules::kMultiplierSteps);
    multiplierAction->AddRef();
    AddAction(clockAction);
    AddAction(multiplierAction);
    // One tick starts both actions, so the level clock and the multiplier count from the same
    // instant.
    const uint32_t now = platform::TickCount();
    clockAction->StartAt(now);
    multiplierAction->StartAt(now);
}

// Closes a level. Setting levelPending makes OnTap ignore the board and the preview and, after a
// completed level, lets the next Update start another. A lost level ends the game: the steps after
// the early return run in an order that matters, as flying bonuses must land before RecordResult
// reads the score, and the level end must be in the log before it is turned into text.
void CGameScreen::EndGame(bool levelDone)
{
    levelPending = true;
    DropTimers();
    if (gameLog) gameLog->AddLevelEnd(NowSeconds());
    if (levelDone) return;
    ShowMessage(Text("GAME OVER"), kMessageTime);
    // Messages tapped away can end the game before a bonus has landed; it was earned all the same.
    scoreFlight->LandAll();
    const bool topFive = RecordResult();
    // RecordResult answers true only for a game outside a tournament, so a tournament game goes to
    // the score table, as does a game with no points.
    const int32_t next = topFive && Score() > 0 ? screenid::kResultEntry : screenid::kScoreTable;
    closeRequested = true;
    ScreenRegistry::SwitchTo(next);
}

// Can be called at any time and more than once, as each pointer is cleared after its release. With
// the pointers null, LevelClockMs answers 0 and MultiplierAt falls back to the label.
void CGameScreen::DropTimers()
{
    if (clockAction) {
        RemoveAction(clockAction);
        clockAction->Release(true);
        clockAction = nullptr;
    }
    if (multiplierAction) {
        RemoveAction(multiplierAction);
        multiplierAction->Release(true);
        multiplierAction = nullptr;
    }
}

// Taps

void CGameScreen::OnTap(CVisual* element, int x, int y)
{
    switch (element->command) {
    case kExitCommand:
        // Unlike the board and the preview, exit also works during a pause; closeRequested then
        // ends the loop in ShowPaused.
        timeBar->visible = false;
        if (MusicWanted()) {
            StopMusic();
            if (menuMusic) PlayMusic(menuMusic, true);
        }
        closeRequested = true;
        ScreenRegistry::SwitchTo(screenid::kMainMenu);
        break;
    case kPauseCommand: TogglePause(); break;
    case kSoundCommand: ToggleSound(); break;
    case kPreviewCommand:
        if (levelPending || paused || x <= CPiecePreview::kLeft || y <= CPiecePreview::kTop) break;
        Play(rotateEffects[std::rand() % 7]);
        RotatePiece(heldPiece);
        break;
    case kBoardCommand:
        if (levelPending || paused) break;
        // The reverse of the placing in FillCell: taking off the board's origin and dividing by
        // the cell size turns a pixel into a column and a row.
        DropSequence((x - kBoardLeft) / kCellSize, (y - kBoardTop) / kCellSize);
        break;
    default: break;
    }
}

void CGameScreen::OnCommandKey(uint32_t key)
{
    switch (key) {
    // The first Escape pauses the game and a second one, pressed during the pause, leaves it.
    case key::kEscape: TapCommand(paused ? kExitCommand : kPauseCommand); break;
    case key::kP:
    case key::kSpace: TapCommand(kPauseCommand); break;
    case key::kM: TapCommand(kSoundCommand); break;
    default: break;
    }
}

void CGameScreen::OnFocusLost()
{
    // The pause command toggles, so without the test for paused, losing the focus during a pause
    // would resume the game.
    if (!paused && !closeRequested) TapCommand(kPauseCommand);
}

// Handles one tap on the board. A piece that fits is logged, full squares burst and score, and the
// count of pieces left goes down, which may complete the level. A refused piece costs nothing but
// a sound. Either way the held piece is then checked for a possible move.
void CGameScreen::DropSequence(int32_t column, int32_t row)
{
    // One reading of the clock for the drop, its points and its log entry, so the server's
    // replay of the entry computes the same multiplier.
    const uint32_t now = platform::TickCount();
    const int32_t levelMs = LevelClockMs(now);
    // The clock may run out in the frame of a tap, before Update sees it; such a drop is late.
    if (clockAction && rules::ClockOver(levelMs)) return;
    // Filled in before PlacePiece, which on success already replaces heldPiece and heldRotation
    // with those of the next piece.
    const rules::Drop drop{levelMs, heldPiece, heldRotation, CellIndex(column, row)};
    if (PlacePiece(column, row) == kPiecePlaced) {
        if (gameLog) gameLog->AddDrop(drop);
        const int32_t n = BurstSquares();
        Play(dropEffects[std::rand() % 3]);
        if (n > 0) {
            Play(burstEffect);
            // Uses the multiplier as it stood at the tap; the restart further down must come after
            // this, or every burst would score at the maximum.
            AddScore(rules::BurstPoints(MultiplierAt(now), n));
            if (IsBoardEmpty()) {
                Play(clearedEffect);
                ShowBonus(rules::ClearBonus(levelCounter));
                // Clearing the board completes the level whatever was left of the quota: with 7
                // pieces to go, the label is set to 1 here and the decrement below takes it to 0.
                piecesLeftLabel->SetValue(1);
            } else if (multiplierAction) {
                // A burst that leaves balls on the board puts the multiplier back to its maximum
                // and restarts its count-down from the time of the drop.
                multiplierLabel->SetValue(rules::kMaxMultiplier);
                multiplierAction->StartAt(now);
            }
        }
        piecesLeftLabel->SetValue(PiecesLeft() - 1);
        if (PiecesLeft() == 0) {
            levelCounter = rules::NextLevelCounter(levelCounter);
            if (levelCounter == 18) ShowMessage(Text("Are you genius?"), kMessageTime);
            EndGame(true);
        }
    } else {
        Play(noFitEffect);
    }
    // PlacePiece has already drawn the next piece, so this asks whether that one can go anywhere.
    // Zero pieces left means the level was just completed, and a stuck piece no longer matters.
    if (!HasMove() && PiecesLeft() != 0) {
        if (soundOn) {
            StopMusic();
            PlayEffect(lostEffect, false);
        }
        ShowMessage(Text("No more moves!"), kMessageTime);
        EndGame(false);
    }
}

// Score

void CGameScreen::AddScore(int32_t points)
{
    // With a score of 480 and a best of 500, 50 points bring both labels to 530; below the best,
    // only the score moves.
    scoreLabel->SetValue(scoreLabel->GetValue() + points);
    if (bestLabel->GetValue() < scoreLabel->GetValue()) bestLabel->SetValue(scoreLabel->GetValue());
}

// Adds nothing to the score itself. The points are paid through onLanded when the flight lands, or
// not at all if the flight is discarded first.
void CGameScreen::ShowBonus(int32_t points)
{
    auto* bonus = new CNumberImage(points, messageFont, kBonusX, kBonusY, 40, true, false, false, 0);
    SetColorKeyFromPixel(bonus, 0, 0);
    scoreFlight->Launch(bonus, {kBonusX, kBonusY}, std::nullopt, kBonusFlight);
}

// A game that keeps a log is a tournament game: its pieces must be the ones the server draws.
int32_t CGameScreen::NextPiece() { return gameLog ? pieceRandom.Next() : std::rand() % kPieceCount; }

int32_t CGameScreen::LevelClockMs(uint32_t now) const
{
    if (!clockAction) return 0;
    // The unsigned subtraction stays right when the tick counter wraps: from a start at 0xFFFFFF00
    // to a reading of 0x100 it gives 512 ms.
    return static_cast<int32_t>(now - static_cast<uint32_t>(clockAction->startTick));
}

// The multiplier the count-down shows at `now`; the label itself is stepped once a frame.
int32_t CGameScreen::MultiplierAt(uint32_t now) const
{
    if (!multiplierAction) return Multiplier();
    return rules::MultiplierAt(static_cast<int32_t>(now - static_cast<uint32_t>(multiplierAction->startTick)));
}

int32_t CGameScreen::Score() const { return scoreLabel->GetValue(); }
int32_t CGameScreen::PiecesLeft() const { return piecesLeftLabel->GetValue(); }
int32_t CGameScreen::Multiplier() const { return multiplierLabel->GetValue(); }

// Stores the finished game in the current tournament's table and saves it. Outside a tournament
// every game is inserted, and the result is true for ranks 0 to 4. In a tournament a player name
// keeps one entry, which a new game replaces when its score is equal or higher; a lower one leaves
// the entry as it was.
bool CGameScreen::RecordResult()
{
    CTournamentList list;
    const TournamentRecord* tournament = list.OpenCurrentTournament();
    CScoreTable table;
    table.LoadScores(*tournament);

    auto record = std::make_unique<ScoreRecord>();
    record->score = static_cast<uint32_t>(Score());
    // Counted in seconds from the tournament's start, the same origin as the times in the log.
    record->date = platform::LocalNow() - tournament->startDate;
    record->playerName = tournament->player;

    bool topFive = false;
    if (currentTournamentId == 0) {
        lastRecordedRank = table.InsertScore(std::move(record));
        topFive = lastRecordedRank < 5;
    } else {
        if (gameLog) record->log = gameLog->ToText();
        ScoreRecord* own = nullptr;
        for (int32_t i = 0; i < table.Count() && !own; ++i)
            if (table.GetScore(i)->playerName == record->playerName) own = table.GetScore(i);
        if (!own) {
            table.InsertScore(std::move(record));
        } else if (record->score >= own->score) {
            own->score = record->score;
            own->date = record->date;
            own->log = record->log;
        }
        lastRecordedRank = -1;
    }
    table.SaveScores();
    return topFive;
}

// Pause, sound, messages

void CGameScreen::TogglePause()
{
    // Pausing does not return until the pause is over, because ShowPaused loops inside it. The
    // resume is therefore a second call of this method, made from within that wait, and everything
    // the pause needs has to be done before ShowPaused.
    paused = !paused;
    if (paused) {
        if (gameLog) gameLog->AddPause(NowSeconds());
        pauseButton->SetSourceRect(kSecondFrame, 0, 18, 22);
        StopGameMusic();
        PauseActions();
        SetBallsVisible(false);
        ShowPaused();
    } else {
        if (gameLog) gameLog->AddResume(NowSeconds());
        pauseButton->SetSourceRect(0, 0, 18, 22);
        ResumeActions();
        StartGameMusic();
        SetBallsVisible(true);
    }
}

void CGameScreen::ShowPaused()
{
    auto* label = new CLabel(Text("Game is Paused!"), 20, 120, 101, true, false, 0);
    label->SetFont(messageFont);
    AddElement(label);
    // A wait ends at once while the program quits (the window closed), so the loop must too.
    while (paused && !closeRequested && !AppLink().QuitRequested()) Wait(20, false, true, false, true);
    RemoveElement(label);
}

void CGameScreen::ToggleSound()
{
    // Only the volume changes, while soundOn stays as it is. Entered at volume 70, the game goes
    // to 0 on one tap and back to 70 on the next.
    SetVolume(GetVolume() > 0 ? 0 : static_cast<int>(savedVolume));
    ShowSoundButton();
}

void CGameScreen::ShowSoundButton()
{
    // The picture says what the player will hear: with sound off in the options, nothing.
    const bool audible = soundOn && GetVolume() > 0;
    soundButton->SetSourceRect(audible ? 0 : kSecondFrame, 0, 18, 22);
}

// Returns only after the time is up or the wait has been cut short, so whatever a caller does next
// happens with the message gone. StartLevel depends on this to keep the caption's time off the
// level clock.
void CGameScreen::ShowMessage(const CWString& text, uint32_t ms)
{
    auto* label = new CLabel(text, 160, 120, 200, true, false, 0);
    label->SetFont(messageFont);
    label->SetAlignment(1, 1);
    AddElement(label);
    Wait(ms, true, false, false, true);
    RemoveElement(label);
}

void CGameScreen::Play(CSoundEffect* effect)
{
    if (soundOn) PlayEffect(effect, false);
}

bool CGameScreen::MusicWanted() const { return soundOn && musicOn; }

void CGameScreen::StartGameMusic()
{
    if (MusicWanted()) PlayMusic(gameMusic, true);
}

void CGameScreen::StopGameMusic()
{
    if (MusicWanted()) StopMusic();
}

// Board

void CGameScreen::RotatePiece(int piece)
{
    // The last rotation is followed by 0, and the -1 of a newly drawn piece becomes 0 as well.
    heldRotation = heldRotation + 1 >= kPieceRotations ? 0 : heldRotation + 1;
    preview.Show(PieceGridOf(piece, heldRotation), levelColour, anchorVariant);
}

bool CGameScreen::PieceFits(int32_t dc, int32_t dr, int32_t rotation)
{
    return board.PieceFits(heldPiece, rotation, dc, dr);
}

int32_t CGameScreen::PlacePiece(int32_t column, int32_t row)
{
    assert(heldRotation >= 0 && "the held piece is shown before it is placed");
    // The whole piece is tested before any cell is filled, so a refused drop leaves the board, the
    // held piece and the piece generator untouched.
    if (!board.FitsAt(heldPiece, heldRotation, column, row)) return kPieceRefused;
    const PieceGrid& grid = PieceGridOf(heldPiece, heldRotation);
    // The piece's anchor cell lands on the tapped cell and the others keep their distance from it:
    // for a tap on column 5, row 3, the cell to the right of the anchor goes to column 6, row 3.
    for (int i = 0; i < kPieceGridSize; ++i)
        for (int j = 0; j < kPieceGridSize; ++j)
            if (grid[i][j] != kPieceEmpty)
                FillCell(column + j - kPieceAnchorColumn, row + i - kPieceAnchorRow);
    heldRotation = -1;
    // One piece is drawn for each successful drop and none for a refused one, so the logged drops
    // alone tell how far the generator has moved on.
    heldPiece = NextPiece();
    RotatePiece(heldPiece);
    return kPiecePlaced;
}

bool CGameScreen::HasMove() { return board.HasMove(heldPiece); }

bool CGameScreen::IsBoardEmpty() { return board.IsEmpty(); }

int32_t CGameScreen::BurstSquares()
{
    // The mask is taken before any cell is emptied, so squares that share cells burst together.
    // Bit n stands for cell n, and the result counts cells, not squares: a mask of 0x13 empties
    // cells 0, 1 and 4 and gives 3.
    const uint64_t burst = board.BurstMask();
    int32_t count = 0;
    const uint32_t now = platform::TickCount();
    // Cell order matters: each shatter draws its offsets from the seeded effects generator.
    for (int index = 0; index < kCells; ++index) {
        if (!((burst >> index) & 1u)) continue;
        ++count;
        CImageVisual* ball = balls[index];
        if (ball && (burstBalls || hidingBalls)) {
            auto* shatter = burstBalls ? new CShatterAction(this, ball, 3, 3, 50, kShatterTime, true, 0, 0)
                                       : new CShatterAction(this, ball, 1, 1, 1, kShatterTime, true, 0, 0);
            // The shatter is built from the ball, so it has to be set up before EmptyCell removes
            // that element. With both options off the ball goes without any action.
            AddAction(shatter);
            shatter->StartAt(now);
        }
        EmptyCell(index);
    }
    return count;
}

// Together with EmptyCell this keeps the two records of a cell in step: the occupied state in
// board and the picture in balls. Changing one without the other would leave a ball that does not
// block, or a blocked cell that shows nothing.
void CGameScreen::FillCell(int col, int row)
{
    const int index = CellIndex(col, row);
    assert(!board.Occupied(col, row) && "filling an occupied cell");
    CImageVisual* ball = AddImage(ballSurfaces[levelColour], kBoardLeft + kCellSize * col,
                                  kBoardTop + kCellSize * row, 3, 0, 0, 30, 29, true);
    SetColorKeyFromPixel(ball, 0, 0);
    // A ball dropped during a pause stays hidden with the others.
    ball->visible = !paused;
    board.Fill(col, row);
    balls[index] = ball;
}

void CGameScreen::EmptyCell(int index)
{
    if (balls[index]) RemoveElement(balls[index]);
    balls[index] = nullptr;
    // Cells are numbered down the columns: index 1 is column 0, row 1, and index kRows is column
    // 1, row 0. An already empty cell may be passed, as EmptyBoard does.
    board.Empty(index / kRows, index % kRows);
}

void CGameScreen::EmptyBoard()
{
    for (int index = 0; index < kCells; ++index) EmptyCell(index);
}

void CGameScreen::SetBallsVisible(bool show)
{
    for (CImageVisual* ball : balls)
        if (ball) ball->visible = show;
}

// Test dump

bool CGameScreen::DumpSection(std::string& name, std::string& json)
{
    // One string per row, starting with row 0, with one character per column: "o" for an occupied
    // cell and "." for a free one.
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (int row = 0; row < kRows; ++row) {
        std::string line;
        for (int col = 0; col < kColumns; ++col) line += Occupied(col, row) ? 'o' : '.';
        rows.push_back(line);
    }
    // The ordered type keeps the keys in the sequence written here. The level is given as the
    // player sees it, counted from 1.
    const nlohmann::ordered_json game = {{"score", Score()},
                                         {"best", bestLabel->GetValue()},
                                         {"level", levelCounter + 1},
                                         {"piecesLeft", PiecesLeft()},
                                         {"piece", heldPiece},
                                         {"rotation", heldRotation},
                                         {"multiplier", Multiplier()},
                                         {"paused", paused},
                                         {"levelPending", levelPending},
                                         {"board", rows}};
    name = "game";
    json = game.dump();
    return true;
}
