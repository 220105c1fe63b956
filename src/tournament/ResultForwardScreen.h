#pragma once
// CResultForwardScreen: holds the result-entry id (100) until that screen exists, so that a game
// that ends in the local top five goes on to the score table instead of switching to nobody,
// which would end the program. It shows nothing: entering it switches straight on. Temporary.
#include "scene/Screen.h"

class CResultForwardScreen : public CScreen {
public:
    static constexpr int32_t kId = 100;
    static constexpr int32_t kScoreTableId = 4;

    CResultForwardScreen() : CScreen(kId) {}

    void Create() override {}
    void Destroy() override {}
    void Enter() override;
    void Leave() override {}
    void Update() override {}
};
