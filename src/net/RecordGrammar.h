#pragma once
// The record grammar of game-port answers, both ways. One definition serves the server's writer
// (UTF-8 std::string) and the game's reader (UTF-16 text): every character the grammar looks at
// is ASCII, so a page and its UTF-16 decoding read as the same records.
//
// Reading, from the start of the page: while text holds "<", the record is everything before
// the first "<" except its last character, and that "<" and the three characters after it are
// dropped. Text after the last "<" is no record. Within a record, each field but the last ends
// at "#", and the "#" and the one character after it are dropped; the last field is the rest of
// the record. A record lacking one of the separators its fields need is skipped.
//
// Named fields (STATE, ALIAS) are found anywhere in the page by the first occurrence of the bare
// key: the value starts one character after the key and runs to the first terminator at or after
// the key.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace net {

template <typename Char>
using RecordFields = std::vector<std::basic_string<Char>>;

// The records of `page` that have `fieldCount` (at least 1) fields, in page order.
std::vector<RecordFields<char>> ReadRecords(std::string_view page, size_t fieldCount);
std::vector<RecordFields<char16_t>> ReadRecords(std::u16string_view page, size_t fieldCount);

// The value of the first `key` in `page`, up to `terminator`. False (and `value` unchanged) when
// the page is empty, has no key, or no terminator follows it.
bool FindField(std::string_view page, std::string_view key, std::string_view terminator, std::string& value);
bool FindField(std::u16string_view page, std::u16string_view key, std::u16string_view terminator,
               std::u16string& value);

// Writes an answer the reader above reads back field for field: the records first, then the
// named fields, whatever order they are added in.
class CRecordWriter {
public:
    // Appends a record; false (and nothing written) when some field is not writable.
    bool AddRecord(const std::vector<std::string>& fields);
    // Appends KEY=value%; false (and nothing written) when the value is not writable.
    bool AddField(std::string_view key, std::string_view value);

    std::string Text() const { return records_ + fields_; }

    // Text that cannot upset the reader: no "#", "<" or "%", and neither named key. Titles and
    // aliases must pass this before they are stored for sending.
    static bool IsWritable(std::string_view text);

private:
    std::string records_;
    std::string fields_;
};

}  // namespace net
