#pragma once
// CGamePortHandler: the game-port page. From a decoded form to an answer in the game's
// grammar: getTourList, setTourGame and getTourTable. The login is checked first (from the
// cache at once, else by CAuthenticator on its hash pool, holding no database worker); a
// getTourTable that both caches answer is answered on the calling thread; the
// command then reads in one transaction, and setTourGame takes the writer only to store. Every field is
// length- and range-checked before use; a request that fails a check gets HTTP 400 and
// STATE=BAD_REQUEST, which the game reads as a failed request; a database failure gets 500 and
// STATE=SERVER_ERROR with the reason for the log. Thread-safe (it keeps nothing
// between requests beyond what CAuthenticator caches).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "auth/Authenticator.h"
#include "http/FormRequest.h"
#include "http/HttpReply.h"
#include "http/TableCache.h"
#include "http/WorkPool.h"
#include "store/Database.h"

class CGamePortHandler {
public:
    using Clock = std::function<int64_t()>;  // seconds since 1970
    using Respond = std::function<void(HttpReply)>;

    static constexpr size_t kMaxLogin = 64;
    static constexpr size_t kMaxPassword = 256;

    // Database work runs on `work`; password hashes on the authenticator's own pool.
    CGamePortHandler(CDatabase& db, CAuthenticator& auth, CWorkPool& work, Clock clock);

    // Decodes the body on the calling thread and calls `respond` once, from any thread. The
    // answer names its command (one of the three, or "invalid") and STATE for the log.
    void HandleAsync(std::string_view body, std::string_view clientAddress, Respond respond);
    // The same, waiting for the answer (tests and tools; never on a work-pool thread).
    HttpReply Handle(std::string_view body, std::string_view clientAddress);
    // STATE=SERVER_BUSY with 503, for a request the server has no room for.
    static HttpReply Busy();
    // Waits until every result being stored has been answered; after the work pool stopped
    // and before the server goes, since the answers go to its connections. Also on destruction.
    void Stop();
    ~CGamePortHandler() { Stop(); }

private:
    struct Call;
    // True when the call was answered at once from the login and table caches.
    bool AnswerFromMemory(Call& call);
    void Authenticate(const std::shared_ptr<Call>& call);
    void Run(const std::shared_ptr<Call>& call);
    void Finish(Call& call, HttpReply reply);
    HttpReply TourList(const Call& c);
    // setTourGame: the checks, then the write, answered when the database has written it.
    void TourGame(const std::shared_ptr<Call>& call);
    // The reply when the game cannot be stored, else none with the result to store.
    std::optional<HttpReply> CheckGame(const Call& c, ResultRow& result);
    HttpReply TourTable(const Call& c);
    // The table's answer when the cache holds it and the tournament has begun.
    std::optional<HttpReply> CachedTable(const Call& c);
    // The tournament if it exists and has begun; else the reply.
    static std::optional<HttpReply> FindBegunTour(CDbTransaction& txn, int64_t id, int64_t now,
                                                  TourRow& tour);

    CDatabase& db_;
    CAuthenticator& auth_;
    CWorkPool& work_;
    Clock clock_;
    CTableCache tables_;
    std::mutex savingMutex_;
    std::condition_variable savesEnded_;
    int saving_ = 0;  // results handed to the database and not yet answered
};
