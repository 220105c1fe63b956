/*
 * Turns GIF bytes in memory into pixels by letting giflib pull them through a callback. DecodeGif
 * sets a cursor on the bytes, opens the decoder on it and walks the records: extensions are
 * skipped whole, and the first image descriptor goes to ReadImage, whose result ends the walk. The
 * decoder is closed on each way out by its owner's destructor.
 */
#include "platform/gfx/GifDecoder.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace gfx {
namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int Read(GifFileType* gif, GifByteType* out, int wanted)
{
    auto* source = static_cast<Source*>(gif->UserData);
    // pos never passes size, so the subtraction cannot wrap. With 10 bytes left and 256 wanted
    // this gives 10, and giflib takes the short count as the end of the data.
    const size_t n = wanted <= 0 ? 0 : std::min(static_cast<size_t>(wanted), source->size - source->pos);
    std::memcpy(out, source->data + source->pos, n);
    source->pos += n;
    return static_cast<int>(n);
}

// Owns the open decoder.
struct GifFile {
    GifFileType* gif;
    ~GifFile()
    {
        int error = 0;
        if (gif) DGifCloseFile(gif, &error);
    }
};

bool SkipExtension(GifFileType* gif)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    // A null block marks the extension's end. Stopping sooner would leave the next record type to
    // be read from the middle of the extension.
    while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    return true;
}

// Row order of an interlaced image: four passes over the rows.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) rows.push_back(y);
        return rows;
    }
    // Ten rows arrive as 0 8, then 4, then 2 6, then 1 3 5 7 9.
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
    return rows;
}

bool ReadImage(GifFileType* gif, DecodedImage& image)
{
    if (DGifGetImageDesc(gif) != GIF_OK) return false;
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    // The sizes are checked before the two buffers below are allocated from them.
    if (!colours || !colours->Colors || !AcceptedPictureSize(desc.Width, desc.Height)) return false;
    std::vector<GifPixelType> line(static_cast<size_t>(desc.Width));
    std::vector<uint32_t> pixels(static_cast<size_t>(desc.Width) * desc.Height);
    // Lines are read in file order; y is only where each one lands.
    for (const int y : RowOrder(desc.Height, desc.Interlace)) {
        if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) return false;
        uint32_t* out = pixels.data() + static_cast<size_t>(y) * desc.Width;
        for (int x = 0; x < desc.Width; ++x) {
            // An index past the table is black, as a zero-filled table would give.
            if (line[x] >= colours->ColorCount) continue;
            const GifColorType& c = colours->Colors[line[x]];
            out[x] = uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
        }
    }
    // Handed over only after the last row, so a failure midway leaves image as it was.
    image.pixels = std::move(pixels);
    image.width = desc.Width;
    image.height = desc.Height;
    return true;
}

}  // namespace

int32_t DecodeGif(const uint8_t* data, size_t size, DecodedImage& image)
{
    image = {};
    Source source{data, size, 0};
    int error = 0;
    // Declared after source, so it is destroyed first and the cursor outlives the decoder that
    // reads through it.
    GifFile file{DGifOpen(&source, Read, &error)};
    if (!file.gif) return kFail;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file.gif, &record) != GIF_OK) return kFail;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (ReadImage(file.gif, image)) return kOk;
            image = {};
            return kFail;
        }
        if (record != EXTENSION_RECORD_TYPE || !SkipExtension(file.gif)) return kFail;  // no image
    }
}

}  // namespace gfx
