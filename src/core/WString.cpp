/*
 * Implements a heap-held, zero-terminated UTF-16 string and its conversion to and from UTF-8.
 * text_ gets a real buffer even for empty text or a moved-from object, so the methods read it
 * without a null test. No length is stored: Length counts to the first zero unit on each call, and
 * loops therefore take it once beforehand. Assignment swaps in another buffer instead of editing
 * the old one. The UTF-8 helpers work one code point at a time and put U+FFFD in place of
 * malformed input.
 */
#include "core/WString.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

int UnitLength(const char16_t* units)
{
    int n = 0;
    while (units[n] != 0) ++n;
    return n;
}

// Allocates one unit more than length and sets the terminator there; the units before it are
// uninitialised, and the caller must fill them all.
char16_t* NewBuffer(int length)
{
    char16_t* buffer = new char16_t[length + 1];
    buffer[length] = 0;
    return buffer;
}

char16_t* CopyUnits(const char16_t* units, int count)
{
    char16_t* buffer = NewBuffer(count);
    std::memcpy(buffer, units, sizeof(char16_t) * count);
    return buffer;
}

char16_t* WidenNarrow(const char* narrow, size_t count)
{
    char16_t* buffer = NewBuffer(static_cast<int>(count));
    // The cast stops a signed char from being sign-extended: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    // Each byte becomes one unit, so this is not a UTF-8 decoder.
    for (size_t i = 0; i < count; ++i) buffer[i] = static_cast<unsigned char>(narrow[i]);
    return buffer;
}

template <typename Value>
char16_t* WidenFormatted(const char* format, Value value)
{
    // Measured first: "%f" of a large double runs to hundreds of digits.
    const int size = std::snprintf(nullptr, 0, format, value);
    assert(size >= 0 && "number formatting failed");
    std::string narrow(static_cast<size_t>(size), '\0');
    // snprintf counts its terminator in the size it is given, hence the + 1; that zero lands on
    // the string's own terminator.
    std::snprintf(narrow.data(), narrow.size() + 1, format, value);
    return WidenNarrow(narrow.data(), narrow.size());
}

}  // namespace

// Construction

CWString::CWString() : text_(NewBuffer(0)) {}

CWString::CWString(const char* narrow)
    : text_(WidenNarrow(narrow, std::strlen(narrow)))
{
}

CWString::CWString(const char16_t* wide) : text_(CopyUnits(wide, UnitLength(wide))) {}

CWString::CWString(const CWString& other) : text_(CopyUnits(other.text_, other.Length())) {}

CWString::CWString(CWString&& other) noexcept : text_(other.text_)
{
    // The source gets a fresh empty buffer, so it stays usable and its destructor does not delete
    // the buffer taken here.
    other.text_ = NewBuffer(0);
}

CWString::CWString(int value) : text_(WidenFormatted("%i", value)) {}

CWString::CWString(double value) : text_(WidenFormatted("%f", value)) {}

// Takes ownership of units, which the destructor frees with delete[], so the buffer must come from
// new[] and not be freed by the caller.
CWString::CWString(char16_t* units, int length) : text_(units)
{
    assert(units[length] == 0 && "adopted buffer must be terminated");
    (void)length;
}

CWString::~CWString() { delete[] text_; }

CWString& CWString::operator=(const CWString& other)
{
    Assign(other);
    return *this;
}

CWString& CWString::operator=(CWString&& other) noexcept
{
    // Without this test, moving a string onto itself would delete the text it is about to take.
    if (this != &other) {
        delete[] text_;
        text_ = other.text_;
        other.text_ = NewBuffer(0);
    }
    return *this;
}

CWString CWString::FromUnits(const char16_t* units, int count)
{
    return CWString(CopyUnits(units, count), count);
}

// Access and assignment

int CWString::Length() const { return UnitLength(text_); }

void CWString::Assign(const CWString& other) { Assign(other.text_); }

void CWString::Assign(const char16_t* wide)
{
    // Copied before the old buffer goes, so assigning a string's own text keeps it.
    char16_t* copy = CopyUnits(wide, UnitLength(wide));
    delete[] text_;
    text_ = copy;
}

CWString CWString::Concat(const CWString& a, const CWString& b)
{
    const int lengthA = a.Length();
    const int lengthB = b.Length();
    char16_t* buffer = NewBuffer(lengthA + lengthB);
    std::memcpy(buffer, a.text_, sizeof(char16_t) * lengthA);
    std::memcpy(buffer + lengthA, b.text_, sizeof(char16_t) * lengthB);
    return CWString(buffer, lengthA + lengthB);
}

bool CWString::Equals(const CWString& a, const CWString& b) { return Equals(a, b.text_); }

bool CWString::Equals(const CWString& a, const char16_t* wide)
{
    assert(wide != nullptr);
    const char16_t* p = a.text_;
    // Stops at the first difference or at the end of a. The texts are equal only if both stand at
    // their terminator then: "ab" against "abc" ends with 0 against 'c'.
    while (*p != 0 && *p == *wide) {
        ++p;
        ++wide;
    }
    return *p == *wide;
}

// Search and extraction

int CWString::FindChar(char16_t ch, int start) const
{
    assert(start >= 0 && "search start must not be negative");
    const int length = Length();
    for (int i = start; i < length; ++i) {
        if (text_[i] == ch) return i;
    }
    return -1;
}

int CWString::Find(const CWString& sub, int start) const { return Find(sub.text_, start); }

int CWString::Find(const char16_t* sub, int start) const
{
    assert(start >= 0 && "search start must not be negative");
    const int length = Length();
    const int subLength = UnitLength(sub);
    // Only starts where sub still fits are tried. An empty sub matches at once at start, provided
    // start is not past the end.
    for (int i = start; i + subLength <= length; ++i) {
        if (std::memcmp(text_ + i, sub, sizeof(char16_t) * subLength) == 0) return i;
    }
    return -1;
}

CWString CWString::Mid(int start, int count) const
{
    const int length = Length();
    assert(start >= 0 && start <= length && "Mid start out of range");
    assert(count >= 0 && start + count <= length && "Mid count out of range");
    // A count of 0 means the rest of the string: Mid(2, 0) of "abcde" gives "cde". Left differs,
    // as its count of 0 gives an empty string.
    if (count == 0) count = length - start;
    return FromUnits(text_ + start, count);
}

CWString CWString::Left(int count) const
{
    assert(count >= 0 && count <= Length() && "Left count out of range");
    return FromUnits(text_, count);
}

// UTF-8 conversion

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
        return;
    }
    // The 20 bits left are split into two halves of ten: U+1F600 leaves 0xF600, which gives 0xD83D
    // and 0xDE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The sequence a lead byte starts: how many continuation bytes follow, and the range the first
// of them must lie in (which rules out overlong forms, surrogates and values above U+10FFFF).
struct Utf8Lead {
    int continuations;
    unsigned char low;
    unsigned char high;
    char32_t bits;
};

bool DecodeLead(unsigned char b, Utf8Lead& lead)
{
    // Leads 0xC0 and 0xC1 are refused because they could only start overlong forms. 0xED has to be
    // tested before the wider range up to 0xEF, which contains it.
    if (b >= 0xC2 && b <= 0xDF) lead = {1, 0x80, 0xBF, char32_t(b & 0x1F)};
    else if (b == 0xE0) lead = {2, 0xA0, 0xBF, char32_t(b & 0x0F)};
    else if (b == 0xED) lead = {2, 0x80, 0x9F, char32_t(b & 0x0F)};
    else if (b >= 0xE1 && b <= 0xEF) lead = {2, 0x80, 0xBF, char32_t(b & 0x0F)};
    else if (b == 0xF0) lead = {3, 0x90, 0xBF, char32_t(b & 0x07)};
    else if (b == 0xF4) lead = {3, 0x80, 0x8F, char32_t(b & 0x07)};
    else if (b >= 0xF1 && b <= 0xF3) lead = {3, 0x80, 0xBF, char32_t(b & 0x07)};
    else return false;
    return true;
}

// Decodes one code point at s[i] and advances i. A malformed sequence yields U+FFFD and
// consumes only its valid prefix, so the byte that broke it is read again as a new lead.
char32_t DecodeUtf8(const std::string& s, size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    Utf8Lead lead;
    if (!DecodeLead(b, lead)) return kReplacement;
    char32_t cp = lead.bits;
    for (int k = 0; k < lead.continuations; ++k) {
        // Only the first continuation byte has a range that depends on the lead; later ones may be
        // anything from 0x80 to 0xBF.
        const unsigned char low = k == 0 ? lead.low : 0x80;
        const unsigned char high = k == 0 ? lead.high : 0xBF;
        if (i >= s.size()) return kReplacement;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < low || c > high) return kReplacement;
        // Each continuation adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    return cp;
}

}  // namespace

std::string CWString::ToUtf8() const
{
    std::string out;
    for (const char16_t* p = text_; *p != 0; ++p) {
        char32_t cp = *p;
        // p[1] can be read here because *p is not zero, so at worst it is the terminator, which is
        // no low surrogate.
        if (IsHighSurrogate(cp) && IsLowSurrogate(p[1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
            // A surrogate without its partner has no valid UTF-8 form, so it is written as U+FFFD
            // and does not survive a round trip.
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

CWString CWString::FromUtf8(const std::string& utf8)
{
    std::u16string units;
    // DecodeUtf8 moves i on by at least one byte, so the loop ends even on malformed input. A zero
    // byte ends the text early.
    size_t i = 0;
    while (i < utf8.size() && utf8[i] != '\0') AppendUtf16(units, DecodeUtf8(utf8, i));
    return FromUnits(units.data(), static_cast<int>(units.size()));
}
