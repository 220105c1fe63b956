#pragma once
// CTextTable: rows printed as aligned columns under a header, for people; scripts take --json.
// Widths count characters, not bytes, so names in any script line up.
#include <iosfwd>
#include <string>
#include <vector>

class CTextTable {
public:
    // `numeric[i]` right-aligns column i.
    CTextTable(std::vector<std::string> header, std::vector<bool> numeric);

    void AddRow(std::vector<std::string> cells);
    void Write(std::ostream& out) const;

    static size_t Width(const std::string& text);

private:
    std::vector<std::vector<std::string>> rows_;  // the header first
    std::vector<bool> numeric_;
};
