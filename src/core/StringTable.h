#pragma once
// The program's string table, compiled in from resources/strings.
// The table ends with an entry whose text is null.

struct StringTableEntry {
    int id;
    const char16_t* text;
};

extern const StringTableEntry kStringTable[];
