#pragma once
// The one light every ball in the game is drawn under, so the pictures and the icons agree.
#include "Canvas.h"

namespace assetgen {

// Colour of a lit sphere at normalised offset (nx, ny) from its centre, light from the top left.
Rgb SphereShade(Rgb base, float nx, float ny);

}  // namespace assetgen
