#pragma once
// CPiecePreview: the 5 x 5 dot grid beside the board that shows the held piece. Each grid cell
// (row i, column j), at screen point (265 + 10j, 141 + 10i), has six 13 x 12 masked dots on
// layer 2: four ball dots, one per colour, and two anchor dots (variant 0 the colour-3 picture,
// variant 1 the colour-0 one, so the anchor never looks like the balls around it).
//
// The dots are elements of the screen, which holds them; the preview only borrows them and
// shows or hides them, never creating or removing any after Create.
#include <array>

#include "rules/PieceTable.h"

class CImageVisual;
class CScreen;
class CSurface;

class CPiecePreview {
public:
    static constexpr int kLeft = 265;
    static constexpr int kTop = 141;
    static constexpr int kPitch = 10;
    static constexpr int kAnchorDot = 4;  // dot index of anchor variant 0; variant 1 follows

    // Adds the 150 dots to `screen`, all hidden.
    void Create(CScreen& screen, const std::array<CSurface*, 4>& ballDots,
                const std::array<CSurface*, 2>& anchorDots);
    // Shows `grid` with the ball dots of `colour` and the anchor dot of `variant`; only those
    // dots are touched.
    void Show(const PieceGrid& grid, int colour, int variant);
    void HideAll();

    // dots[i * 5 + j][k]: k 0..3 the ball dots of colours 0..3, k 4 and 5 the anchor variants.
    std::array<std::array<CImageVisual*, 6>, kPieceGridSize * kPieceGridSize> dots{};
};
