#pragma once
// The contact sheet: every asset at 2x on one picture, with mock-ups of the screens that put
// the pictures and fonts where the game draws them (so alignment and legibility can be judged).
#include <string>
#include <vector>

#include "Assets.h"

namespace assetgen {

// pictures: as written (GIFs after quantisation).
bool WriteContactSheet(const std::string& path, const std::vector<PictureAsset>& pictures,
                       const std::vector<SoundAsset>& sounds, const std::vector<MusicAsset>& music);

}  // namespace assetgen
