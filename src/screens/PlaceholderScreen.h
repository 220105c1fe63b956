#pragma once
// CPlaceholderScreen: a stand-in for the splash (id 0) until the real one exists, so that a run
// shows the framework at work: a panel with a caption, an invisible tap area that counts taps
// into a number label, and a slow fade on the panel's border square. Temporary.
#include "scene/Screen.h"

class CNumberLabel;

class CPlaceholderScreen : public CScreen {
public:
    static constexpr int32_t kId = 0;
    static constexpr int32_t kTapArea = 1;

    CPlaceholderScreen() : CScreen(kId) {}

    void Create() override;
    void Destroy() override {}
    void Enter() override {}
    void Leave() override {}
    void Update() override {}
    void OnTap(CVisual* element, int x, int y) override;

private:
    CNumberLabel* taps_ = nullptr;  // held by the element list
};
