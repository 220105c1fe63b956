#pragma once
// CGamePortReply: an answer in the grammar the game's parser reads. Each field ends with "# "
// (the parser drops "#" and the one character after it), each record with " <br>" (it drops
// the character before "<" and the three after), and the named fields follow the last record
// as NAME=VALUE%, since the game finds them anywhere in the page. Field texts must not hold
// "#", "<" or "%"; the administration refuses such names and titles.
#include <string>
#include <string_view>
#include <vector>

class CGamePortReply {
public:
    void AddRecord(const std::vector<std::string>& fields);
    void AddField(std::string_view name, std::string_view value);
    const std::string& Text() const { return text_; }

    // `days` as the game writes and reads them: printf "%f".
    static std::string DaysText(double days);

private:
    std::string text_;
    bool fieldsStarted_ = false;
};
