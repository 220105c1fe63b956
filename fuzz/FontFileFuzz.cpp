// Font files from disk through the game's font loader: a strip picture as font 123 and, beside
// it, the extension strip and its list of characters, loaded by the font cache, then text drawn
// and measured with every kind of character. Input: the strip's length (2 bytes, little-endian),
// the strip, the extension's length (2 bytes), the extension, then the character list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFiles.h"
#include "platform/gfx/BitmapFont.h"
#include "platform/gfx/Surface.h"
#include "platform/sys/ResourceDir.h"
#include "scene/ResourceCache.h"

namespace {

size_t Length(const uint8_t*& data, size_t& size)
{
    const std::string bytes = fuzzfiles::Take(data, size, 2);
    return bytes.size() < 2 ? 0 : static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8;
}

void PrepareOnce()
{
    const std::string& folder = fuzzfiles::Folder();
    std::filesystem::create_directories(folder + "/pictures");
    std::filesystem::create_directories(folder + "/fonts");
    platform::SetResourceDir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = (PrepareOnce(), true);
    (void)prepared;
    const std::string strip = fuzzfiles::Take(data, size, Length(data, size));
    const std::string extension = fuzzfiles::Take(data, size, Length(data, size));
    const std::string characters = fuzzfiles::Take(data, size, size);
    const std::string& folder = fuzzfiles::Folder();
    fuzzfiles::Write(platform::ResourcePath(123, u"GIF"), strip);
    fuzzfiles::Write(folder + "/fonts/123.gif", extension);
    fuzzfiles::Write(folder + "/fonts/123.txt", characters);

    const CBitmapFont* font = LoadFont(123, u"GIF");
    if (font == nullptr) std::abort();
    const std::u16string text = u" AZaz~\x7F\u00E9\u0152\u03A9\u0416\u20AC\uFFFD\uFFFF";
    CSurface target;
    target.CreateSurface(0, 64, 24);
    int drawn = -1, measured = -1;
    target.DrawText(-7, 2, text.c_str(), font, 0, &drawn);
    target.DrawText(0, 0, text.c_str(), font, gfx::kTextMeasure, &measured);
    if (drawn != measured || drawn < 0) std::abort();
    ReleaseAllResources();
    return 0;
}
