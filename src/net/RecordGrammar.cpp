/*
 * Reads and writes the answer pages of the game port. The reader peels records off the front of
 * the page at each "<" and splits them at "#", while named fields are found by a separate search
 * over the whole page. The writer keeps records and named fields in two strings, joined with the
 * records first. Its check on every stored text keeps record contents from being taken for a
 * separator or for a named key.
 */
#include "net/RecordGrammar.h"

#include <algorithm>
#include <cassert>

#include "net/GamePortNames.h"

namespace net {

namespace {

// Record and field separators as the writer spells them; the reader only relies on "<" and "#"
// and skips the characters next to them.
constexpr std::string_view kRecordEnd = " <br>";
constexpr std::string_view kFieldEnd = "# ";
constexpr size_t kDroppedAfterRecordMark = 4;  // "<" and three more

template <typename Char>
bool SplitFields(std::basic_string_view<Char> record, size_t fieldCount, RecordFields<Char>& fields)
{
    for (size_t k = 0; k + 1 < fieldCount; ++k) {
        const size_t mark = record.find(Char('#'));
        // The "#" and the character after it must both lie inside the record.
        if (mark == std::basic_string_view<Char>::npos || mark + 1 >= record.size()) return false;
        fields.emplace_back(record.substr(0, mark));
        record.remove_prefix(mark + 2);
    }
    // Further "#" marks stay in the last field: "1# 2# 3" read as two fields gives "1" and "2# 3".
    fields.emplace_back(record);
    return true;
}

template <typename Char>
std::vector<RecordFields<Char>> ReadRecordsOf(std::basic_string_view<Char> page, size_t fieldCount)
{
    assert(fieldCount >= 1 && "a record has at least one field");
    std::vector<RecordFields<Char>> records;
    for (size_t mark = page.find(Char('<')); mark != std::basic_string_view<Char>::npos;
         mark = page.find(Char('<'))) {
        // In "7# Cup <br>" the mark is at 7, so the record is "7# Cup", without the space before
        // "<". A mark at 0 gives an empty record instead of an underflow.
        const std::basic_string_view<Char> record = page.substr(0, mark == 0 ? 0 : mark - 1);
        // The page advances before the split, so a skipped record cannot stall the loop. The
        // minimum covers a "<" with fewer than three characters after it.
        page.remove_prefix(std::min(page.size(), mark + kDroppedAfterRecordMark));
        RecordFields<Char> fields;
        if (SplitFields(record, fieldCount, fields)) records.push_back(std::move(fields));
    }
    return records;
}

template <typename Char>
bool FindFieldOf(std::basic_string_view<Char> page, std::basic_string_view<Char> key,
                 std::basic_string_view<Char> terminator, std::basic_string<Char>& value)
{
    if (page.empty()) return false;
    const size_t at = page.find(key);
    if (at == std::basic_string_view<Char>::npos) return false;
    const size_t end = page.find(terminator, at);
    if (end == std::basic_string_view<Char>::npos) return false;
    const size_t start = at + key.size() + 1;  // the separator after the key is skipped
    // "STATE=OK%" has its end at 8 and start at 6, giving "OK". In "STATE%" the terminator sits
    // where the separator belongs, so end is below start and the subtraction would wrap; the value
    // is empty instead.
    value = end > start ? std::basic_string<Char>(page.substr(start, end - start)) : std::basic_string<Char>();
    return true;
}

}  // namespace

std::vector<RecordFields<char>> ReadRecords(std::string_view page, size_t fieldCount)
{
    return ReadRecordsOf(page, fieldCount);
}

std::vector<RecordFields<char16_t>> ReadRecords(std::u16string_view page, size_t fieldCount)
{
    return ReadRecordsOf(page, fieldCount);
}

bool FindField(std::string_view page, std::string_view key, std::string_view terminator, std::string& value)
{
    return FindFieldOf(page, key, terminator, value);
}

bool FindField(std::u16string_view page, std::u16string_view key, std::u16string_view terminator,
               std::u16string& value)
{
    return FindFieldOf(page, key, terminator, value);
}

// Writer

bool CRecordWriter::IsWritable(std::string_view text)
{
    // FindField takes the first match anywhere in the page, so a title holding a key would be
    // found before the real field.
    return text.find_first_of("#<%") == std::string_view::npos &&
           text.find(kStateKey) == std::string_view::npos && text.find(kAliasKey) == std::string_view::npos;
}

bool CRecordWriter::AddRecord(const std::vector<std::string>& fields)
{
    assert(!fields.empty() && "a record has at least one field");
    // All fields are checked before the first is appended, so a refusal leaves no half-written
    // record behind.
    if (!std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return IsWritable(f); }))
        return false;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) records_ += kFieldEnd;
        records_ += fields[k];
    }
    records_ += kRecordEnd;
    return true;
}

bool CRecordWriter::AddField(std::string_view key, std::string_view value)
{
    // Only the value is checked; the key cannot be, since kStateKey and kAliasKey themselves fail
    // the test.
    if (!IsWritable(value)) return false;
    fields_ += key;
    fields_ += '=';
    fields_ += value;
    fields_ += kFieldTerminator;
    return true;
}

}  // namespace net
