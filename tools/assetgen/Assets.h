#pragma once
// What the generator makes, in memory, before it is written: pictures (and font strips, which are
// pictures), effects and modules, each under its resource id.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

struct PictureAsset {
    int id = 0;
    bool gif = true;              // GIF, else JPEG
    Canvas picture;
    std::vector<uint32_t> exact;  // colours the palette must keep exactly (0x00RRGGBB)
    std::string what;             // one line for the contact sheet
};

// A font strip's extension: the characters beyond ASCII in bands, and their list (UTF-8, in strip
// order), written beside each other as fonts/ID.gif and fonts/ID.txt.
struct FontExtension {
    PictureAsset strip;
    std::string characters;
};

struct SoundAsset {
    int id = 0;
    std::vector<int16_t> samples;  // mono, 8000 Hz
    std::string what;
};

struct MusicAsset {
    int id = 0;
    std::vector<uint8_t> module;  // the whole file
    std::string what;
};

std::vector<PictureAsset> MakePictures();
std::vector<PictureAsset> MakeFontStrips();
std::vector<FontExtension> MakeFontExtensions();
std::vector<SoundAsset> MakeEffects();
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples);
std::vector<MusicAsset> MakeMusic();

}  // namespace assetgen
