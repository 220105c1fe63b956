/*
 * Answers the game's three form-posted commands. HandleAsync decodes and checks the form on the
 * caller's thread, answers a cached table there, and hands other work to the work pool, where
 * Authenticate settles the login and Run carries out the command. A shared Call carries each
 * request through these changes of thread, and Finish passes its reply to the responder. Requests
 * share the table cache and a count of results still being saved, which Stop waits on.
 */
#include "http/GamePortHandler.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>

#include <sodium.h>

#include "net/GameLogReader.h"
#include "game/ResultCheck.h"
#include "http/FormRequest.h"
#include "net/GamePortNames.h"
#include "net/NumberText.h"
#include "net/RecordGrammar.h"

namespace {

// Longest number text parsed. The largest score, 4294967295, takes 10 characters and the largest
// day count, 36500.000000, takes 12.
constexpr size_t kMaxNumber = 20;

// The server's own answers to requests it cannot serve; the game takes any STATE it does not
// know for a failed request.
constexpr char kStateBadRequest[] = "BAD_REQUEST";
constexpr char kStateServerError[] = "SERVER_ERROR";
constexpr char kStateServerBusy[] = "SERVER_BUSY";

// Written by hand: the writer refuses any value holding a key word, and USER_NO_ALIAS does.
// The game reads STATE first, so that ALIAS inside it is never taken for a field.
HttpReply StateReply(std::string_view state, int status = 200)
{
    // Refusals the game knows, such as a failed login, keep status 200 and are told apart by STATE
    // alone; bad requests, server errors and a full server pass 400, 500 or 503.
    HttpReply reply;
    reply.status = status;
    reply.body = std::string(net::kStateKey) + "=" + std::string(state) + net::kFieldTerminator;
    reply.state = state;
    return reply;
}

HttpReply BadRequest() { return StateReply(kStateBadRequest, 400); }

HttpReply ServerError(std::string reason)
{
    HttpReply reply = StateReply(kStateServerError, 500);
    // Goes to the log only; the client sees just SERVER_ERROR.
    reply.reason = std::move(reason);
    return reply;
}

HttpReply OkReply(std::string body)
{
    HttpReply reply;
    reply.body = std::move(body);
    reply.state = net::kStateOk;
    return reply;
}

std::string Days(double days) { return net::DaysText(days); }

// A whole decimal number in [low, high], nothing else.
bool ReadInteger(const std::string* text, int64_t low, int64_t high, int64_t& out)
{
    // A null `text` is an absent field. from_chars skips no spaces and reports overflow through
    // `ec`, and `p == end` refuses trailing text such as "12x". A number outside the range has
    // already been written to `out` when this returns false, so callers must not use it then.
    if (!text || text->empty() || text->size() > kMaxNumber) return false;
    const char* end = text->data() + text->size();
    auto [p, ec] = std::from_chars(text->data(), end, out);
    return ec == std::errc() && p == end && out >= low && out <= high;
}

// A day count as "%f" writes it: finite, not negative, within a century.
bool ReadDays(const std::string* text, double& out)
{
    if (!text || text->empty() || text->size() > kMaxNumber) return false;
    char* end = nullptr;
    // strtod also accepts "inf" and "nan", which the isfinite test below refuses; comparing `end`
    // with the full size refuses trailing text.
    out = std::strtod(text->c_str(), &end);
    return end == text->c_str() + text->size() && std::isfinite(out) && out >= 0 && out <= 36500;
}

// Times for the table cache come from the monotonic clock, so a change of the system time does not
// disturb them.
int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// One request's state, kept alive by whichever queued step or callback holds the shared pointer.
// `now` is read once, so the login, start and end checks of a request all judge by the same
// second.
struct CGamePortHandler::Call {
    CFormRequest form;
    std::string command = "invalid";  // one of the three, for the log
    std::string login;
    std::string password;
    std::string address;
    int64_t now = 0;
    Respond respond;
    UserRow user;
    bool vouched = false;  // the login cache vouched for a recent row: no read, no hash

    // sodium_memzero is used because the compiler may drop a plain memset on memory about to be
    // freed.
    ~Call() { sodium_memzero(password.data(), password.size()); }
};

CGamePortHandler::CGamePortHandler(CDatabase& db, CAuthenticator& auth, CWorkPool& work, Clock clock)
    : db_(db), auth_(auth), work_(work), clock_(std::move(clock))
{
}

HttpReply CGamePortHandler::Busy()
{
    HttpReply reply = StateReply(kStateServerBusy, 503);
    // A name for callers that have no command yet; Finish replaces it with the call's own.
    reply.command = "gameport";
    reply.reason = "work queue full";
    return reply;
}

HttpReply CGamePortHandler::Handle(std::string_view body, std::string_view clientAddress)
{
    std::promise<HttpReply> answered;
    std::future<HttpReply> answer = answered.get_future();
    // The promise can be captured by reference because this function stays blocked in get() until
    // it is set. On a work-pool thread that wait could hold the very worker the answer needs.
    HandleAsync(body, clientAddress, [&answered](HttpReply reply) { answered.set_value(std::move(reply)); });
    return answer.get();
}

void CGamePortHandler::HandleAsync(std::string_view body, std::string_view clientAddress, Respond respond)
{
    auto call = std::make_shared<Call>();
    call->respond = std::move(respond);
    if (call->form.Parse(body) != CFormRequest::Status::Ok) return Finish(*call, BadRequest());
    const std::string* login = call->form.Find(net::kLoginParam);
    const std::string* password = call->form.Find(net::kPassParam);
    const std::string* cmd = call->form.Find(net::kCmdParam);
    // Only names of our own reach the log and the metrics, never text the client chose.
    if (cmd && (*cmd == net::kGetTourList || *cmd == net::kSetTourGame || *cmd == net::kGetTourTable))
        call->command = *cmd;
    // Sizes are those of the decoded text: a login of 64 bytes passes and one of 65 gets 400. A
    // missing or unknown command is still "invalid" here.
    if (!login || !password || call->command == "invalid" || login->empty() ||
        login->size() > kMaxLogin || password->empty() || password->size() > kMaxPassword)
        return Finish(*call, BadRequest());
    // The Call takes its own copies, as the caller's views need not outlive this function.
    call->login = *login;
    call->password = *password;
    call->address = clientAddress;
    call->now = clock_();
    if (AnswerFromMemory(*call)) return;
    if (!work_.TrySubmit([this, call] { Authenticate(call); })) Finish(*call, Busy());
}

bool CGamePortHandler::AnswerFromMemory(Call& call)
{
    // The commonest request of a synchronisation, a table the cache holds for a login it
    // vouches for, is answered on this thread: handing it to a worker and back would cost
    // more than the answer.
    if (call.command != net::kGetTourTable) return false;
    // Remembered in the call, so that when only the table is missing, Authenticate goes straight
    // to Run without asking the login cache again.
    call.vouched = auth_.Cached(call.login, call.password, call.now, call.user) == CLoginCache::Hit::Fresh;
    if (!call.vouched || call.user.locked) return false;
    std::optional<HttpReply> cached = CachedTable(call);
    if (!cached) return false;
    Finish(call, std::move(*cached));
    return true;
}

void CGamePortHandler::Authenticate(const std::shared_ptr<Call>& call)
{
    if (call->vouched) return Run(call);
    CLoginCache::Hit hit = auth_.Cached(call->login, call->password, call->now, call->user);
    if (hit == CLoginCache::Hit::Fresh) return Run(call);
    UserRow user;
    // Starts as Failed so that a transaction that could not begin is answered like a failed read.
    DbStatus found = DbStatus::Failed;
    if (std::unique_ptr<CDbTransaction> txn = db_.Begin(CDatabase::Mode::Read)) found = txn->FindUser(call->login, user);
    if (found == DbStatus::Failed) return Finish(*call, ServerError("the user could not be read"));
    // A stale hit needs a newly read row; if Refresh accepts that row, the password hash is
    // skipped. An unknown login does not end here but goes on to Verify with a null user.
    if (hit == CLoginCache::Hit::Stale && found == DbStatus::Ok && auth_.Refresh(call->login, user, call->now)) {
        call->user = user;
        return Run(call);
    }
    // The transaction is over before the hash: no connection waits on it.
    auth_.Verify(found == DbStatus::Ok ? &user : nullptr, call->login, call->password, call->address,
                 call->now, [this, call](LoginOutcome outcome, const UserRow& verified) {
                     call->user = verified;
                     switch (outcome) {
                     case LoginOutcome::Ok:
                         // Database work belongs on the work pool, so the call is queued a second
                         // time after the password check. That queue may be full by now, so even a
                         // correct login can be answered SERVER_BUSY.
                         if (!work_.TrySubmit([this, call] { Run(call); })) Finish(*call, Busy());
                         return;
                     case LoginOutcome::Failed: return Finish(*call, StateReply(net::kStateLoginFailed));
                     case LoginOutcome::Locked: return Finish(*call, StateReply(net::kStateUserLocked));
                     case LoginOutcome::Busy: {
                         HttpReply busy = Busy();
                         busy.reason = "password checks full";
                         return Finish(*call, busy);
                     }
                     case LoginOutcome::Error: break;
                     }
                     Finish(*call, ServerError("the user could not be read"));
                 });
}

void CGamePortHandler::Run(const std::shared_ptr<Call>& call)
{
    Call& c = *call;
    // Rows from the cache and from Refresh reach this point without passing Verify's outcome, so
    // the lock is tested here for all of them.
    if (c.user.locked) return Finish(c, StateReply(net::kStateUserLocked));
    if (c.command == net::kGetTourList) return Finish(c, TourList(c));
    if (c.command == net::kSetTourGame) return TourGame(call);
    // HandleAsync lets only three commands through, so this one is getTourTable.
    Finish(c, TourTable(c));
}

void CGamePortHandler::Stop()
{
    // Only saves are counted, not queued calls. The work pool must have stopped first, or a call
    // still in it could begin a save after the count was seen at zero.
    std::unique_lock lock(savingMutex_);
    savesEnded_.wait(lock, [this] { return saving_ == 0; });
}

void CGamePortHandler::Finish(Call& call, HttpReply reply)
{
    reply.command = call.command;
    call.respond(std::move(reply));
}

std::optional<HttpReply> CGamePortHandler::FindBegunTour(CDbTransaction& txn, int64_t id,
                                                         int64_t now, TourRow& tour)
{
    DbStatus found = txn.FindTour(id, tour);
    if (found == DbStatus::Failed) return ServerError("the tournament could not be read");
    // A tournament that has not begun looks the same to the client as one that does not exist; a
    // start equal to `now` counts as begun.
    if (found == DbStatus::NotFound || tour.start > now) return StateReply(net::kStateTourUnavailable);
    return std::nullopt;
}

HttpReply CGamePortHandler::TourList(const Call& c)
{
    if (c.user.alias.empty()) return StateReply(net::kStateUserNoAlias);
    std::unique_ptr<CDbTransaction> txn = db_.Begin(CDatabase::Mode::Read);
    std::vector<TourRow> tours;
    if (!txn || txn->ListTours(c.now, tours) != DbStatus::Ok || txn->Commit() != DbStatus::Ok)
        return ServerError("the tournaments could not be read");
    net::CRecordWriter reply;
    // The start is sent as days relative to now: a tournament that began 43200 seconds ago gives
    // -0.5, and one still to come gives a positive number.
    for (const TourRow& t : tours)
        reply.AddRecord({std::to_string(t.id), t.title, "-", Days(t.days),
                         Days(double(t.start - c.now) / 86400.0), "-",
                         std::to_string(t.seed)});
    reply.AddField(net::kStateKey, net::kStateOk);
    reply.AddField(net::kAliasKey, c.user.alias);
    return OkReply(reply.Text());
}

std::optional<HttpReply> CGamePortHandler::CheckGame(const Call& c, ResultRow& result)
{
    // 64 bits hold every value up to UINT32_MAX, so the later cast of the score loses nothing.
    int64_t tourId = 0, score = 0;
    double days = 0;
    const std::string* log = c.form.Find(net::kLogParam);
    if (!ReadInteger(c.form.Find(net::kTourParam), 0, INT32_MAX, tourId) ||
        !ReadInteger(c.form.Find(net::kScoreParam), 0, UINT32_MAX, score) ||
        !ReadDays(c.form.Find(net::kTimeParam), days) || !log || log->size() > net::CGameLogReader::kMaxText)
        return BadRequest();
    // Declared outside the block so that the row outlives the read transaction, which ends before
    // the log is replayed.
    TourRow tour;
    {
        // Everything but the write itself happens outside the writer's lock.
        std::unique_ptr<CDbTransaction> read = db_.Begin(CDatabase::Mode::Read);
        if (!read) return ServerError("no database connection");
        if (auto early = FindBegunTour(*read, tourId, c.now, tour)) return *early;
    }
    // The end is exclusive: a result arriving in the very second of End() is already expired.
    if (c.now >= tour.End()) return StateReply(net::kStateExpired);
    if (!CResultCheck::Valid(*log, static_cast<uint32_t>(score), days, tour, c.now))
        return StateReply(net::kStateGameInvalid);
    // The user id comes from the authenticated row, not from the form.
    result = ResultRow{tour.id, c.user.id, static_cast<uint32_t>(score), days, *log};
    return std::nullopt;
}

void CGamePortHandler::TourGame(const std::shared_ptr<Call>& call)
{
    ResultRow result;
    if (std::optional<HttpReply> early = CheckGame(*call, result)) return Finish(*call, std::move(*early));
    {
        // Counted before the save is handed over, so its callback cannot lower the count first and
        // Stop cannot miss it.
        std::lock_guard lock(savingMutex_);
        ++saving_;
    }
    // Copied now because `result` is moved away in the next statement.
    const int64_t tourId = result.tourId;
    // A game is played once: the same log under a second name is a copy.
    db_.SaveResultAsync(std::move(result), [this, call = call, tourId](DbStatus saved) mutable {
        if (saved == DbStatus::Duplicate) {
            Finish(*call, StateReply(net::kStateGameInvalid));
        } else if (saved != DbStatus::Ok) {
            Finish(*call, ServerError("the result could not be stored"));
        } else {
            // Dropped before the answer, so a client that sees OK and asks for the table at once
            // is not given the entry cached before its result.
            tables_.Drop(tourId);
            Finish(*call, StateReply(net::kStateOk));
        }
        call.reset();  // its connection goes with it, and must go while Stop still waits
        std::lock_guard lock(savingMutex_);
        // Signalled while the lock is held, so Stop cannot return and let the condition variable
        // be destroyed during the call.
        if (--saving_ == 0) savesEnded_.notify_all();
    });
}

HttpReply CGamePortHandler::TourTable(const Call& c)
{
    int64_t tourId = 0;
    if (!ReadInteger(c.form.Find(net::kTourParam), 0, INT32_MAX, tourId)) return BadRequest();
    // Looked up again here because a call whose login was not vouched for skipped the lookup, and
    // another request may have stored the table since.
    if (std::optional<HttpReply> cached = CachedTable(c)) return std::move(*cached);
    TourRow tour;
    // Taken before the read, so the time stored with the table is not later than its data.
    const int64_t nowMs = SteadyMs();
    std::unique_ptr<CDbTransaction> txn = db_.Begin(CDatabase::Mode::Read);
    if (!txn) return ServerError("no database connection");
    std::vector<TableRow> rows;
    const DbStatus read = txn->ReadTourTable(tourId, tour, rows);
    if (read == DbStatus::Failed || txn->Commit() != DbStatus::Ok) return ServerError("the table could not be read");
    if (read == DbStatus::NotFound || tour.start > c.now) return StateReply(net::kStateTourUnavailable);
    net::CRecordWriter reply;
    for (const TableRow& row : rows)
        reply.AddRecord({row.alias, std::to_string(row.score), Days(row.days)});
    reply.AddField(net::kStateKey, net::kStateOk);
    // Only a complete, successful table is stored; refusals and errors returned above are not.
    tables_.Store(tour, reply.Text(), nowMs);
    return OkReply(reply.Text());
}

std::optional<HttpReply> CGamePortHandler::CachedTable(const Call& c)
{
    int64_t tourId = 0;
    TourRow tour;
    std::string answer;
    // An unreadable tournament number counts as a miss, which leaves the 400 to TourTable. The
    // start is compared with this request's own time.
    if (!ReadInteger(c.form.Find(net::kTourParam), 0, INT32_MAX, tourId) ||
        !tables_.Find(tourId, SteadyMs(), tour, answer) || tour.start > c.now)
        return std::nullopt;
    return OkReply(std::move(answer));
}
