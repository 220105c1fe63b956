/*
 * Draws the held piece by switching the visibility of images stacked in each grid cell; Create
 * must run before Show, which follows the stored pointers unchecked.
 */
#include "game/PiecePreview.h"

#include "scene/Screen.h"
#include "ui/ImageVisual.h"

void CPiecePreview::Create(CScreen& screen, const std::array<CSurface*, 4>& ballDots,
                           const std::array<CSurface*, 2>& anchorDots)
{
    for (int i = 0; i < kPieceGridSize; ++i)
        for (int j = 0; j < kPieceGridSize; ++j) {
            const int x = kLeft + kPitch * j;
            const int y = kTop + kPitch * i;
            auto& cell = dots[i * kPieceGridSize + j];
            for (int c = 0; c < 4; ++c) cell[c] = screen.AddImage(ballDots[c], x, y, 2, 0, 0, 13, 12, true);
            for (int v = 0; v < 2; ++v)
                cell[kAnchorDot + v] = screen.AddImage(anchorDots[v], x, y, 2, 0, 0, 13, 12, true);
            for (CImageVisual* dot : cell) dot->visible = false;
        }
}

// Only one ball dot and one anchor dot per cell are written, so dots lit in another colour or
// variant stay lit until HideAll.
void CPiecePreview::Show(const PieceGrid& grid, int colour, int variant)
{
    for (int i = 0; i < kPieceGridSize; ++i)
        for (int j = 0; j < kPieceGridSize; ++j) {
            auto& cell = dots[i * kPieceGridSize + j];
            // Assigning the comparison also hides dots, so a new rotation in the same colours
            // replaces the old one.
            cell[colour]->visible = grid[i][j] == kPieceBall;
            cell[kAnchorDot + variant]->visible = grid[i][j] == kPieceAnchor;
        }
}

void CPiecePreview::HideAll()
{
    for (auto& cell : dots)
        for (CImageVisual* dot : cell)
            if (dot) dot->visible = false;
}
