/*
 * Turns Canvas pictures into files, returning false when a file cannot be opened, written or
 * closed. For GIF, Quantise first reduces the picture to a palette and one index byte per pixel,
 * calling MedianCut only when the colours don't fit; WriteGif then stores that result, and
 * FromIndexed paints it back onto a Canvas. JPEG and PNG skip the palette and take packed pixels
 * straight from the Canvas. Both PNG writers only build scanlines and leave compression, chunks
 * and file output to WritePngRows.
 */
#include "ImageWriter.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace assetgen {

// Median cut

namespace {

struct Entry {
    uint32_t colour;
    uint32_t count;
};

// Channel 0 is red, 1 green, 2 blue: for 0x123456 and ch 1 the shift is 8, which gives 0x34.
int Comp(uint32_t c, int ch) { return int((c >> (16 - 8 * ch)) & 0xFF); }

// A group of distinct colours that will become one palette entry. It must hold at least one entry:
// Average divides by the pixel count, and Range of an empty box would be negative.
struct Box {
    std::vector<Entry> entries;
    int Range(int ch) const
    {
        int lo = 255, hi = 0;
        for (const Entry& e : entries) {
            lo = std::min(lo, Comp(e.colour, ch));
            hi = std::max(hi, Comp(e.colour, ch));
        }
        return hi - lo;
    }
    int WidestChannel() const
    {
        int best = 0;
        for (int ch = 1; ch < 3; ++ch)
            if (Range(ch) > Range(best)) best = ch;
        return best;
    }
    uint64_t Weight() const
    {
        uint64_t w = 0;
        for (const Entry& e : entries) w += e.count;
        return w;
    }
    // Mean colour weighted by pixel count; adding n / 2 rounds to nearest. A channel with 10 on
    // three pixels and 20 on one sums to 50, and (50 + 2) / 4 gives 13.
    uint32_t Average() const
    {
        uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (const Entry& e : entries) {
            for (int ch = 0; ch < 3; ++ch) sum[ch] += uint64_t(Comp(e.colour, ch)) * e.count;
            n += e.count;
        }
        uint32_t out = 0;
        for (int ch = 0; ch < 3; ++ch) out = (out << 8) | uint32_t((sum[ch] + n / 2) / n);
        return out;
    }
};

std::vector<uint32_t> MedianCut(std::vector<Entry> entries, size_t colours)
{
    std::vector<Box> boxes{Box{std::move(entries)}};
    while (boxes.size() < colours) {
        // Split the box whose spread, weighted by its pixels, is the largest.
        size_t pick = boxes.size();
        uint64_t best = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].entries.size() < 2) continue;
            // The +1 terms keep the score above zero, so a box with two or more colours can always
            // be picked. Range 10 with 99 pixels scores 11 * 100 = 1100 and beats range 100 with 9
            // pixels, 101 * 10 = 1010.
            const uint64_t score = uint64_t(boxes[i].Range(boxes[i].WidestChannel()) + 1) *
                                   (boxes[i].Weight() + 1);
            if (score > best) best = score, pick = i;
        }
        // Every box is down to a single colour, so the palette ends up smaller than asked for.
        if (pick == boxes.size()) break;
        Box& box = boxes[pick];
        const int ch = box.WidestChannel();
        // Ties on the channel fall back to the whole colour. std::sort is not stable, and without
        // a total order the cut could differ between library implementations.
        std::sort(box.entries.begin(), box.entries.end(), [ch](const Entry& a, const Entry& b) {
            return Comp(a.colour, ch) != Comp(b.colour, ch) ? Comp(a.colour, ch) < Comp(b.colour, ch)
                                                            : a.colour < b.colour;
        });
        // Cuts where the running pixel count reaches half, leaving at least one entry on each
        // side. Counts 5, 1, 1, 1 have half = 4 and cut after the first entry; counts 1, 1, 1, 5
        // run to the loop's limit and cut after the third.
        const uint64_t half = box.Weight() / 2;
        uint64_t run = 0;
        size_t cut = 1;
        for (; cut < box.entries.size() - 1; ++cut) {
            run += box.entries[cut - 1].count;
            if (run >= half) break;
        }
        // The upper part is copied out before the resize drops it. The push_back comes last
        // because it may reallocate boxes and leave the reference box dangling.
        Box upper{std::vector<Entry>(box.entries.begin() + long(cut), box.entries.end())};
        box.entries.resize(cut);
        boxes.push_back(std::move(upper));
    }
    std::vector<uint32_t> palette;
    for (const Box& b : boxes) palette.push_back(b.Average());
    return palette;
}

// Squared distance with green counted double. The largest result, 8 * 255 * 255 = 520200, is well
// below the 1 << 30 that Quantise starts its search from.
int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const int e = Comp(a, ch) - Comp(b, ch);
        d += e * e * (ch == 1 ? 4 : 2);
    }
    return d;
}

}  // namespace

Indexed Quantise(const Canvas& picture, const std::vector<uint32_t>& exact)
{
    Indexed out;
    out.width = picture.Width();
    out.height = picture.Height();
    std::vector<uint32_t> pixels;
    // An ordered map, so colours are visited in ascending order and the palette comes out the same
    // on each run.
    std::map<uint32_t, uint32_t> histogram;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            pixels.push_back(Pack(picture.Get(x, y)));
            ++histogram[pixels.back()];
        }
    std::vector<Entry> free;
    std::vector<uint32_t> reserved;
    for (const auto& [colour, count] : histogram) {
        if (std::find(exact.begin(), exact.end(), colour) != exact.end())
            reserved.push_back(colour);
        else
            free.push_back({colour, count});
    }
    out.palette = reserved;
    // Only listed colours that occur in the picture take a slot: three of them leave 253. The
    // subtraction is unsigned, so it relies on no more than 256 of them occurring.
    const size_t room = 256 - reserved.size();
    if (free.size() <= room) {
        for (const Entry& e : free) out.palette.push_back(e.colour);
    } else if (!free.empty()) {
        for (uint32_t c : MedianCut(free, room)) out.palette.push_back(c);
    }
    std::map<uint32_t, uint8_t> lookup;
    for (const auto& [colour, count] : histogram) {
        (void)count;
        size_t best = reserved.size();
        if (auto r = std::find(reserved.begin(), reserved.end(), colour); r != reserved.end()) {
            best = size_t(r - reserved.begin());
        } else {
            int bestDistance = 1 << 30;
            // Starts past the reserved entries, so a near miss is never drawn to a reserved slot.
            // On equal distance the lower index wins.
            for (size_t i = reserved.size(); i < out.palette.size(); ++i) {
                const int d = Distance(colour, out.palette[i]);
                if (d < bestDistance) bestDistance = d, best = i;
            }
        }
        lookup[colour] = uint8_t(best);
    }
    out.index.reserve(pixels.size());
    for (uint32_t p : pixels) out.index.push_back(lookup[p]);
    return out;
}

Canvas FromIndexed(const Indexed& picture)
{
    Canvas out(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            out.Set(x, y, Hex(picture.palette[picture.index[size_t(y * picture.width + x)]]));
    return out;
}

// GIF

bool WriteGif(const std::string& path, const Indexed& picture)
{
    // A GIF colour table has a power-of-two size, so the palette is padded with black: 200 colours
    // need 8 bits and a table of 256.
    int bits = 1;
    while ((1u << bits) < picture.palette.size()) ++bits;
    std::vector<GifColorType> colours(size_t(1) << bits, GifColorType{0, 0, 0});
    for (size_t i = 0; i < picture.palette.size(); ++i)
        colours[i] = GifColorType{GifByteType(picture.palette[i] >> 16),
                                  GifByteType(picture.palette[i] >> 8),
                                  GifByteType(picture.palette[i])};
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) return false;
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    bool ok = map && EGifPutScreenDesc(gif, picture.width, picture.height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, picture.width, picture.height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(size_t(picture.width));
    for (int y = 0; ok && y < picture.height; ++y) {
        std::copy_n(picture.index.begin() + long(y) * picture.width, picture.width, row.begin());
        ok = EGifPutLine(gif, row.data(), picture.width) == GIF_OK;
    }
    GifFreeMapObject(map);
    // The close stands first in the condition so that it also runs after an earlier step has
    // failed.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// JPEG

bool WriteJpeg(const std::string& path, const Canvas& picture, int quality)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(picture.Width());
    info.image_height = JDIMENSION(picture.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set beforehand, and resets the other parameters, so quality,
    // DCT method, Huffman optimisation and sampling factors must follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_ISLOW;
    info.optimize_coding = TRUE;
    for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(picture.Width()) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what moves this loop on.
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t p = Pack(picture.Get(x, y));
            row[size_t(x) * 3] = JSAMPLE(p >> 16);
            row[size_t(x) * 3 + 1] = JSAMPLE(p >> 8);
            row[size_t(x) * 3 + 2] = JSAMPLE(p);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Buffered bytes may reach the disk only here, so the result of the close decides success.
    return std::fclose(file) == 0;
}

// PNG

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// Appends length, type, data and checksum. The CRC covers type and data but not the length, hence
// start is taken after the length is written.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutU32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

}  // namespace

namespace {

// One PNG from scanlines already filtered (a 0 byte before each row); colourType 2 is RGB, 6 RGBA.
bool WritePngRows(const std::string& path, int width, int height, uint8_t colourType,
                  const std::vector<uint8_t>& raw)
{
    // Worst-case size for the buffer; compress2 replaces it with the real size, to which packed is
    // then trimmed.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, uint32_t(width));
    PutU32(header, uint32_t(height));
    // Eight bits per channel, the colour type, then the standard compression and filter methods
    // and no interlacing.
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", packed);
    Chunk(file, "IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Stored before the close, so the file is closed even after a short write.
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WritePng(const std::string& path, const Canvas& picture)
{
    std::vector<uint8_t> raw;
    raw.reserve(size_t(picture.Height()) * (size_t(picture.Width()) * 3 + 1));
    for (int y = 0; y < picture.Height(); ++y) {
        raw.push_back(0);
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t p = Pack(picture.Get(x, y));
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    return WritePngRows(path, picture.Width(), picture.Height(), 2, raw);
}

bool WritePngWithAlpha(const std::string& path, const Canvas& premultiplied, const Canvas& alpha)
{
    std::vector<uint8_t> raw;
    raw.reserve(size_t(alpha.Height()) * (size_t(alpha.Width()) * 4 + 1));
    for (int y = 0; y < alpha.Height(); ++y) {
        raw.push_back(0);
        for (int x = 0; x < alpha.Width(); ++x) {
            // Coverage is drawn in white over black, so any one channel holds it; this takes the
            // lowest byte.
            const uint8_t a = uint8_t(Pack(alpha.Get(x, y)) & 0xFF);
            // PNG stores colours not multiplied by alpha, so the coverage is divided out again: a
            // = 51 gives a factor of 5. Fully transparent pixels become black, which also avoids
            // dividing by zero.
            const uint32_t p = a ? Pack(Scale(premultiplied.Get(x, y), 255.0f / a)) : 0;
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
            raw.push_back(a);
        }
    }
    return WritePngRows(path, alpha.Width(), alpha.Height(), 6, raw);
}

}  // namespace assetgen
