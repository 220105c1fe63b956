#pragma once
// CGamePortHandler: the game-port page. From a decoded form to an answer in the game's
// grammar: getTourList, setTourGame and getTourTable, each in one transaction. Every field is
// length- and range-checked before use; a request that fails a check gets HTTP 400 and
// STATE=BAD_REQUEST, which the game reads as a failed request; a database failure gets 500 and
// STATE=SERVER_ERROR with the reason for the log. Thread-safe (it keeps nothing
// between requests beyond what CAuthenticator caches).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "auth/Authenticator.h"
#include "http/HttpReply.h"
#include "store/Database.h"

class CFormRequest;

class CGamePortHandler {
public:
    using Clock = std::function<int64_t()>;  // seconds since 1970

    static constexpr size_t kMaxLogin = 64;
    static constexpr size_t kMaxPassword = 256;

    CGamePortHandler(CDatabase& db, CAuthenticator& auth, Clock clock);

    // The answer names its command (one of the three, or "invalid") and STATE for the log.
    HttpReply Handle(std::string_view body, std::string_view clientAddress);
    // STATE=SERVER_BUSY with 503, for a request the server has no room for.
    static HttpReply Busy();

private:
    struct Request;
    HttpReply Dispatch(const CFormRequest& form, std::string_view clientAddress);
    HttpReply TourList(const Request& r);
    HttpReply TourGame(const Request& r, const CFormRequest& form);
    HttpReply TourTable(const Request& r, const CFormRequest& form);
    // Begins the command's transaction and logs in; a reply when the request ends there.
    std::optional<HttpReply> Open(CDatabase::Mode mode, const Request& r,
                                  std::unique_ptr<CDbTransaction>& txn, UserRow& user);
    // The tournament if it exists and has begun; else the reply.
    static std::optional<HttpReply> FindBegunTour(CDbTransaction& txn, int64_t id, int64_t now,
                                                  TourRow& tour);

    CDatabase& db_;
    CAuthenticator& auth_;
    Clock clock_;
};
