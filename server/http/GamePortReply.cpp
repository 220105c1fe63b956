/*
 * Builds the answer by appending to one string. The separator goes between fields and the record's
 * end closes the last one: 7 and Cup give "7# Cup <br>".
 */
#include "http/GamePortReply.h"

#include <cassert>
#include <cstdio>

void CGamePortReply::AddRecord(const std::vector<std::string>& fields)
{
    assert(!fieldsStarted_ && "records come before the named fields");
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text_ += "# ";
        text_ += fields[i];
    }
    text_ += " <br>";
}

void CGamePortReply::AddField(std::string_view name, std::string_view value)
{
    fieldsStarted_ = true;
    text_.append(name).append("=").append(value).append("%");
}

std::string CGamePortReply::DaysText(double days)
{
    char text[64];
    // Six decimals: 0.5 becomes 0.500000.
    std::snprintf(text, sizeof text, "%f", days);
    return text;
}
