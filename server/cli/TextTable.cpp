/*
 * Collects rows of text cells, the header as the first of them, and prints them with each column
 * as wide as its widest cell. Nothing is written until Write, since a width is known only when all
 * rows are there.
 */
#include "cli/TextTable.h"

#include <algorithm>
#include <cassert>
#include <ostream>

CTextTable::CTextTable(std::vector<std::string> header, std::vector<bool> numeric)
    : numeric_(std::move(numeric))
{
    assert(header.size() == numeric_.size() && "one alignment per column");
    rows_.push_back(std::move(header));
}

void CTextTable::AddRow(std::vector<std::string> cells)
{
    assert(cells.size() == numeric_.size() && "one cell per column");
    rows_.push_back(std::move(cells));
}

size_t CTextTable::Width(const std::string& text)
{
    // UTF-8 continuation bytes start no character.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have the form 10xxxxxx, so "é", two bytes in UTF-8, counts as 1.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void CTextTable::Write(std::ostream& out) const
{
    std::vector<size_t> widths(numeric_.size(), 0);
    for (const auto& row : rows_)
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    for (const auto& row : rows_) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            std::string pad(widths[i] - Width(row[i]), ' ');
            bool last = i + 1 == row.size();
            if (i > 0) line += "  ";
            // A left-aligned last column gets no padding, so its lines carry no trailing spaces.
            line += numeric_[i] ? pad + row[i] : last ? row[i] : row[i] + pad;
        }
        out << line << "\n";
    }
}
