#pragma once
// CBitmapFont: a font made from a picture strip (format in resources/README.md). The strip is
// loaded like any surface; its key colour is taken from pixel (0, 4) before CreateFont.
//
// The strip holds U+0020..U+007E. An extension beside it (its own banded strip and the list of
// its characters) adds the characters beyond ASCII and the replacement box U+FFFD, which is
// what a character the font lacks is drawn as; a font without an extension draws such a
// character as nothing, advancing by the width of '?'. The font owns its extension.
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Surface.h"

class CBitmapFont : public CSurface {
public:
    static constexpr char16_t kReplacementChar = 0xFFFD;

    // Splits the loaded strip into glyphs. Fails on an empty or malformed strip (the font then
    // draws nothing and measures 0). A strip without a key colour yet takes pixel (0, 4)'s.
    int32_t CreateFont();
    // Adds the extension: a strip of bands as high as this font, each marked as a strip is, and
    // a UTF-8 file listing its characters in band order. A missing pair is no fault (the font
    // keeps its 95 characters); a malformed one is refused whole and said on stderr.
    int32_t LoadExtension(const std::string& stripPath, const std::string& charactersPath);
    // The same with the files of resource `id` in the resource folder's fonts/, read when a
    // character beyond the strip is first looked up: most text is ASCII, and the extension strips
    // are among the largest pictures a start would otherwise decode.
    void NoteExtension(int id);

    // Glyph of a UTF-16 unit in the ASCII strip: its rectangle; false when the strip has none.
    bool GlyphRect(char16_t ch, Rect& rect) const;
    // Glyph of a UTF-16 unit in either strip: the surface that holds it (borrowed) and its
    // rectangle; null when the font has none.
    const CSurface* FindGlyph(char16_t ch, Rect& rect) const;

private:
    struct Glyph {
        char16_t ch;
        Rect rect;
    };
    int32_t ReadExtension(const std::string& stripPath, const std::string& charactersPath) const;

    std::vector<Glyph> glyphs_;
    // The extension, filled on first use when it was only noted.
    mutable std::unique_ptr<CSurface> extension_;
    mutable std::vector<Glyph> extra_;  // sorted by character
    mutable int notedExtension_ = -1;   // resource id, until read
};
