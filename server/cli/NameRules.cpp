/*
 * Checks names and titles before they are stored, answering with a phrase that can follow the name
 * of the field. User names get the plain text rules; aliases and titles get those first and then
 * the ones for the game's protocol. The first broken rule ends the check.
 */
#include "cli/NameRules.h"

#include "http/GamePortHandler.h"
#include "http/ProtocolText.h"
#include "net/GamePortNames.h"

namespace {

std::string PlainTextProblem(std::string_view text, size_t maxBytes)
{
    if (text.empty()) return "is empty";
    // The limit is in bytes, so a letter that takes two bytes in UTF-8 counts twice.
    if (text.size() > maxBytes)
        return "is " + std::to_string(text.size()) + " bytes long, more than " + std::to_string(maxBytes);
    if (!IsValidUtf8(text)) return "is not valid UTF-8";
    // Without the cast, the bytes of non-ASCII letters would be negative where char is signed, and
    // so taken for control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "holds a control character";
    return {};
}

// What the game's record reader would misread.
std::string ProtocolProblem(std::string_view text, size_t maxBytes)
{
    std::string problem = PlainTextProblem(text, maxBytes);
    if (!problem.empty()) return problem;
    for (char c : std::string_view("#<%"))
        if (text.find(c) != std::string_view::npos) return std::string("holds ") + c;
    for (std::string_view word : {std::string_view(net::kStateKey), std::string_view(net::kAliasKey)})
        if (text.find(word) != std::string_view::npos) return "holds the word " + std::string(word);
    return {};
}

}  // namespace

std::string UserNameProblem(std::string_view name)
{
    return PlainTextProblem(name, CGamePortHandler::kMaxLogin);
}

std::string AliasProblem(std::string_view alias) { return ProtocolProblem(alias, kMaxAlias); }

std::string TitleProblem(std::string_view title) { return ProtocolProblem(title, kMaxTitle); }
