#pragma once
// CGameScreen (id 2): the puzzle. An 8 x 6 board of 28-px cells, the held piece in a 5 x 5 dot
// preview, levels with piece quotas and a 90-second clock, a multiplier that sinks from 300 to 1
// over 30 s and restarts after every burst, the score, pause, mute, and the recording of a
// finished game into the current tournament's score table. The rules themselves (fits, bursts,
// points, multiplier, bonus, quotas, clock) are those of src/rules; the screen is their view.
//
// A tournament game draws its pieces from the level's seed and logs every drop, so the server
// can replay it; a local game draws them with rand().
//
// Board: cell (col, row) is stored at col * 6 + row; a cell holds a ball element exactly while it
// is occupied. Ball elements, dots, labels and tap areas belong to the element list; the screen
// keeps borrowed pointers to them. The clock, multiplier and score-flight actions are held with
// one counted reference each besides the action list's.
//
// While paused, taps on the board and the preview are ignored; only exit, pause and sound act.
// Levels after the nineteenth keep the last quota. With neither burst nor hiding effect on,
// bursting balls simply disappear.
//
// Frame thread only. ShowMessage and ShowPaused run nested frame loops through Wait.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/PiecePreview.h"
#include "rules/Board.h"
#include "rules/PieceRandom.h"
#include "scene/Screen.h"
#include "scene/ScreenIds.h"

class CBitmapFont;
class CCountdownAction;
class CFilledRect;
class CGameLog;
class CImageVisual;
class CMusicModule;
class CNumberLabel;
class CScoreFlightAction;
class CSoundEffect;
class CTimeBarAction;
class CWString;

class CGameScreen : public CScreen {
public:
    static constexpr int32_t kId = screenid::kGame;
    static constexpr int kColumns = rules::CBoard::kColumns;
    static constexpr int kRows = rules::CBoard::kRows;
    static constexpr int kCells = rules::CBoard::kCells;
    static constexpr int kCellSize = 28;
    static constexpr int kBoardLeft = 24;
    static constexpr int kBoardTop = 36;

    // Commands of the tap areas.
    static constexpr int32_t kExitCommand = 300;
    static constexpr int32_t kPauseCommand = 301;
    static constexpr int32_t kSoundCommand = 302;
    static constexpr int32_t kPreviewCommand = 1111;
    static constexpr int32_t kBoardCommand = 2222;

    CGameScreen();
    ~CGameScreen() override;

    void Create() override;
    void Destroy() override {}
    void Enter() override;
    void Leave() override;
    void Update() override;
    void OnTap(CVisual* element, int x, int y) override;
    // Esc pauses, and quits to the menu when already paused; P and Space pause and resume; M
    // mutes and unmutes. Each acts as a tap on its button.
    void OnCommandKey(uint32_t key) override;
    // A level stops as the pause button stops it; only the player resumes it.
    void OnFocusLost() override;
    bool DumpSection(std::string& name, std::string& json) override;

    // True when the game made the local top five.
    virtual bool RecordResult();
    virtual void RotatePiece(int piece);
    // What PlacePiece answers: the held piece now lies with its anchor on (column, row), or it
    // does not fit there.
    static constexpr int32_t kPiecePlaced = 4;
    static constexpr int32_t kPieceRefused = 0;
    virtual int32_t PlacePiece(int32_t column, int32_t row);
    virtual bool IsBoardEmpty();
    // The held piece in `rotation`, its grid cell (i, j) on board cell (j - dc, i - dr), has every
    // ball inside the board on a free cell.
    virtual bool PieceFits(int32_t dc, int32_t dr, int32_t rotation);
    // Some rotation of the held piece fits somewhere.
    virtual bool HasMove();
    // Empties every fully occupied 3 x 3 block; answers the number of cells emptied.
    virtual int32_t BurstSquares();
    virtual void TogglePause();
    virtual void ToggleSound();
    virtual void ShowPaused();
    virtual void AddScore(int32_t points);
    virtual void ShowBonus(int32_t points);

    void StartLevel();
    void EndGame(bool levelDone);
    void ShowMessage(const CWString& text, uint32_t ms);
    void ResetPlay();

    // Board helpers (also for tests and benchmarks): occupy a free cell with a ball of the level
    // colour; empty every cell; the cell index of (col, row).
    void FillCell(int col, int row);
    void EmptyBoard();
    static int CellIndex(int col, int row) { return rules::CBoard::CellIndex(col, row); }
    bool Occupied(int col, int row) const { return board.Occupied(col, row); }
    int32_t Score() const;
    int32_t PiecesLeft() const;
    int32_t Multiplier() const;

    // Play state
    rules::CBoard board;
    rules::CPieceRandom pieceRandom;  // a tournament game's pieces
    int32_t heldPiece = 0;
    int32_t heldRotation = -1;
    int32_t levelCounter = 0;
    int32_t levelColour = 1;
    int32_t anchorVariant = 0;
    bool levelPending = false;
    bool paused = false;
    uint32_t savedVolume = 0;
    std::unique_ptr<CGameLog> gameLog;

    // Actions, each with a reference of the screen's own besides the action list's
    CCountdownAction* multiplierAction = nullptr;
    CTimeBarAction* clockAction = nullptr;
    CScoreFlightAction* scoreFlight = nullptr;

    // Elements (held by the element list): the board, its buttons and tap areas, the counters
    std::array<CImageVisual*, kCells> balls{};
    CPiecePreview preview;
    CImageVisual* timeBar = nullptr;
    CImageVisual* soundButton = nullptr;
    CImageVisual* exitButton = nullptr;
    CImageVisual* pauseButton = nullptr;
    CFilledRect* boardArea = nullptr;
    CFilledRect* previewArea = nullptr;
    CFilledRect* exitArea = nullptr;
    CFilledRect* soundArea = nullptr;
    CFilledRect* pauseArea = nullptr;
    CNumberLabel* scoreLabel = nullptr;
    CNumberLabel* bestLabel = nullptr;
    CNumberLabel* piecesLeftLabel = nullptr;
    CNumberLabel* multiplierLabel = nullptr;
    CNumberLabel* timeLabel = nullptr;

    // Pictures and fonts (borrowed from the caches): ball dots of colours 0..3, anchor dots of
    // variants 0 and 1, balls of colours 0..3
    std::array<CSurface*, 4> dotSurfaces{};
    std::array<CSurface*, 2> anchorSurfaces{};
    std::array<CSurface*, 4> ballSurfaces{};
    CBitmapFont* smallFont = nullptr;
    CBitmapFont* messageFont = nullptr;
    CBitmapFont* counterFont = nullptr;

    // Effects and music (borrowed from the caches)
    CSoundEffect* levelStartEffect = nullptr;
    CSoundEffect* burstEffect = nullptr;
    CSoundEffect* clearedEffect = nullptr;
    CSoundEffect* noFitEffect = nullptr;
    CSoundEffect* lostEffect = nullptr;
    std::array<CSoundEffect*, 3> dropEffects{};
    std::array<CSoundEffect*, 7> rotateEffects{};
    CMusicModule* gameMusic = nullptr;

private:
    void CreateLayout();
    void LoadSounds();
    void Play(CSoundEffect* effect);
    void StartGameMusic();
    void StopGameMusic();
    void DropSequence(int32_t column, int32_t row);
    int32_t NextPiece();
    // Milliseconds the level clock has run at `now` (pauses excluded).
    int32_t LevelClockMs(uint32_t now) const;
    int32_t MultiplierAt(uint32_t now) const;
    void DropTimers();
    void EmptyCell(int index);
    void SetBallsVisible(bool show);
    void ShowSoundButton();
    bool MusicWanted() const;
};
