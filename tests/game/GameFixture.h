#pragma once
// Shared fixture of the game-screen tests: the game screen on a virtual clock with the shipped
// resources, a temporary store, and a fake application whose presents let 20 ms pass.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/GameScreen.h"
#include "platform/sys/ResourceDir.h"
#include "scene/ScreenRegistry.h"
#include "scene/SceneFixture.h"
#include "screens/Settings.h"
#include "support/TempStore.h"
#include "tournament/TournamentState.h"
#include "ui/FilledRect.h"

class GameFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kStart = 1000000;

    GameFixture() : clock_(kStart), app_(clock_), previousResources_(platform::ResourceDir())
    {
        platform::SetClock(&clock_);
        SetAppLink(&app_);
        ScreenRegistry::Reset();
        platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
        currentTournamentId = 0;
        burstBalls = true;
        hidingBalls = false;
        game = new CGameScreen;
        ScreenRegistry::AddScreen(game);
        // The first frame step pushes screen 0, which hands over to the game at once.
        auto* starter = new CLogScreen(0, log_);
        starter->onEnter = [] { ScreenRegistry::SwitchTo(CGameScreen::kId); };
        ScreenRegistry::AddScreen(starter);
        ScreenRegistry::FrameStep(app_.BackBuffer());
        EXPECT_EQ(ScreenRegistry::Current(), game);
        game->Create();
        game->created = true;
        game->Enter();
        game->entered = true;
    }
    ~GameFixture() override
    {
        ScreenRegistry::DestroyAll();
        ScreenRegistry::Reset();
        platform::SetResourceDir(previousResources_);
        SetAppLink(nullptr);
        platform::SetClock(nullptr);
    }

    // The first update starts level 1 (after its 2 s message).
    void StartFirstLevel() { game->Update(); }
    // Holds `piece` shown in rotation 0.
    void Hold(int piece)
    {
        game->heldPiece = piece;
        game->heldRotation = -1;
        game->RotatePiece(piece);
    }
    void Fill(const std::vector<std::pair<int, int>>& cells)
    {
        for (auto [col, row] : cells) game->FillCell(col, row);
    }
    // Every cell of the area of `cols` x `rows` cells from (col0, row0).
    static std::vector<std::pair<int, int>> Area(int col0, int row0, int cols, int rows)
    {
        std::vector<std::pair<int, int>> cells;
        for (int c = col0; c < col0 + cols; ++c)
            for (int r = row0; r < row0 + rows; ++r) cells.emplace_back(c, r);
        return cells;
    }
    std::vector<std::string> Board() const
    {
        std::vector<std::string> lines;
        for (int row = 0; row < CGameScreen::kRows; ++row) {
            std::string line;
            for (int col = 0; col < CGameScreen::kColumns; ++col) line += game->Occupied(col, row) ? 'o' : '.';
            lines.push_back(line);
        }
        return lines;
    }
    void TapCell(int col, int row)
    {
        game->OnTap(game->boardArea, CGameScreen::kBoardLeft + 28 * col + 14, CGameScreen::kBoardTop + 28 * row + 14);
    }
    // Lets `ms` pass in frames of 20 ms that step the actions.
    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 20) {
            clock_.Sleep(20);
            game->StepActions(false);
        }
    }

    platform::CVirtualClock clock_;
    CFakeApp app_;
    Log log_;
    TempStore store_;
    std::string previousResources_;
    CGameScreen* game = nullptr;
};
