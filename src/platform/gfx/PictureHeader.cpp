/*
 * Finds a picture's dimensions by walking its header through a cursor that remembers failure.
 * ReadPictureSize chooses the format by signature and lets Gif or Jpeg step over blocks until one
 * declares a size. The walkers can read several fields in a row and test the cursor afterwards,
 * because reads after a failure answer 0 and move nothing.
 */
#include "platform/gfx/PictureHeader.h"

#include <cstring>

namespace gfx {
namespace {

// Bounds-checked reads over the file's bytes; every read past the end fails the cursor.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // pos_ moves only after this test has passed, so it never exceeds size_ and the subtraction
    // cannot wrap.
    bool Has(size_t n) const { return ok_ && size_ - pos_ >= n; }
    bool Ok() const { return ok_; }
    void Skip(size_t n)
    {
        if (!Has(n)) ok_ = false;
        else pos_ += n;
    }
    uint32_t U8() { return Has(1) ? data_[pos_++] : Fail(); }
    uint32_t Le16() { return Has(2) ? U8() | U8() << 8 : Fail(); }
    uint32_t Be16() { return Has(2) ? U8() << 8 | U8() : Fail(); }
    bool Starts(const char* magic, size_t n) const { return size_ >= n && std::memcmp(data_, magic, n) == 0; }

private:
    uint32_t Fail()
    {
        ok_ = false;
        return 0;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

bool Gif(Bytes& in, int& width, int& height)
{
    in.Skip(6);
    const uint32_t screenWidth = in.Le16(), screenHeight = in.Le16();
    const uint32_t flags = in.U8();
    in.Skip(2);
    // The top flag bit announces a global colour table of three bytes a colour. Low bits 0 mean 2
    // colours, 6 bytes; low bits 7 mean 256 colours, 768 bytes.
    if (flags & 0x80) in.Skip(3u << ((flags & 7) + 1));
    // The decoder takes the first image; extensions before it are skipped block by block.
    while (in.Ok()) {
        const uint32_t block = in.U8();
        if (block == 0x21) {
            in.Skip(1);
            // Each sub-block starts with its length, and length 0 ends the extension. A read past
            // the end also answers 0, so cut data stops the loop.
            for (uint32_t n = in.U8(); in.Ok() && n != 0; n = in.U8()) in.Skip(n);
        } else if (block == 0x2C) {
            in.Skip(4);
            const uint32_t w = in.Le16(), h = in.Le16();
            if (!in.Ok()) return false;
            // Both sizes count: a decoder may allocate the logical screen or the image.
            width = static_cast<int>(w > screenWidth ? w : screenWidth);
            // The sides are compared separately: a 320 x 240 screen with a 100 x 300 image answers
            // 320 x 300.
            height = static_cast<int>(h > screenHeight ? h : screenHeight);
            return true;
        } else {
            return false;  // the trailer or garbage: no image
        }
    }
    return false;
}

bool Jpeg(Bytes& in, int& width, int& height)
{
    // The signature test matched three bytes, but the third already begins the first marker, so
    // only two are skipped.
    in.Skip(2);
    while (in.Ok()) {
        if (in.U8() != 0xFF) return false;
        uint32_t marker = in.U8();
        while (in.Ok() && marker == 0xFF) marker = in.U8();  // fill bytes
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before a frame header
        const uint32_t length = in.Be16();
        // The length counts its own two bytes. A smaller one would make length - 2 below wrap to a
        // huge skip; a failed read, being 0, ends here as well.
        if (length < 2) return false;
        // The three exceptions lie in the frame header range but are not frame headers: C4 holds
        // Huffman tables, C8 is reserved and CC sets arithmetic coding conditions.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Steps over the sample precision; the height then comes before the width.
            in.Skip(1);
            height = static_cast<int>(in.Be16());
            width = static_cast<int>(in.Be16());
            return in.Ok();
        }
        in.Skip(length - 2);
    }
    return false;
}

}  // namespace

bool ReadPictureSize(const uint8_t* data, size_t size, PictureFormat& format, int& width, int& height)
{
    if (data == nullptr) return false;
    Bytes in(data, size);
    int w = 0, h = 0;
    PictureFormat f = PictureFormat::kGif;
    bool ok = false;
    if (in.Starts("GIF87a", 6) || in.Starts("GIF89a", 6)) {
        ok = Gif(in, w, h);
    } else if (in.Starts("\xFF\xD8\xFF", 3)) {
        f = PictureFormat::kJpeg;
        ok = Jpeg(in, w, h);
    }
    // The walkers wrote to locals, so the caller's outputs stay untouched on this path.
    if (!ok) return false;
    format = f;
    width = w;
    height = h;
    return true;
}

}  // namespace gfx
