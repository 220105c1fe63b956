#pragma once
// CWString: the program's one text type. An owned, NUL-terminated string of UTF-16 code units
// with value semantics.
//
// Contract:
// - Text() is never null; the empty string owns a one-unit buffer holding the terminator.
// - The buffer is always exactly Length() + 1 units: every change allocates the new size and
//   frees the old buffer. There is no spare capacity and no sharing between copies.
// - Lengths and positions are code units, starting at 0. Searches answer -1 when nothing is found.
// - Mid/Left do not check their bounds at run time; callers cut only at positions they have
//   found. Debug builds assert them.
// - A moved-from string is the empty string.
// - Allocation failure is not reported (the standard allocator ends the program).
#include <string>

class CWString {
public:
    CWString();
    CWString(const char* narrow);      // one code unit per byte (ASCII text)
    CWString(const char16_t* wide);    // copy of a NUL-terminated UTF-16 text
    CWString(const CWString& other);
    CWString(CWString&& other) noexcept;
    explicit CWString(int value);      // as "%i" formats it
    explicit CWString(double value);   // as "%f" formats it
    ~CWString();

    CWString& operator=(const CWString& other);
    CWString& operator=(CWString&& other) noexcept;

    const char16_t* Text() const { return text_; }
    int Length() const;

    void Assign(const CWString& other);
    void Assign(const char16_t* wide);

    static CWString Concat(const CWString& a, const CWString& b);
    static bool Equals(const CWString& a, const CWString& b);
    static bool Equals(const CWString& a, const char16_t* wide);

    int FindChar(char16_t ch, int start) const;
    int Find(const CWString& sub, int start) const;
    int Find(const char16_t* sub, int start) const;
    CWString Mid(int start, int count) const;   // count 0: everything from start
    CWString Left(int count) const;             // count 0: the empty string

    // UTF-8 <-> UTF-16 for the edges of the program (files, network, terminal). Surrogate pairs
    // become one code point; a lone surrogate or a malformed UTF-8 sequence becomes U+FFFD.
    // FromUtf8 stops at an embedded NUL byte, as the text is NUL-terminated.
    std::string ToUtf8() const;
    static CWString FromUtf8(const std::string& utf8);

    friend bool operator==(const CWString& a, const CWString& b) { return Equals(a, b); }

private:
    // Takes ownership of a buffer already terminated at units[length].
    CWString(char16_t* units, int length);
    static CWString FromUnits(const char16_t* units, int count);

    char16_t* text_;
};
