#pragma once
// CStatusPage: GET / - a small HTML page of the running tournaments and their tables, every
// stored text escaped. Thread-safe.
#include <cstdint>
#include <functional>
#include <string>

#include "http/GamePortHandler.h"

class CStatusPage {
public:
    CStatusPage(CDatabase& db, CGamePortHandler::Clock clock) : db_(db), clock_(std::move(clock)) {}

    HttpReply Render();

    static std::string Escape(std::string_view text);

private:
    CDatabase& db_;
    CGamePortHandler::Clock clock_;
};
