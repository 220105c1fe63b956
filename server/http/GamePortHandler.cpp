#include "http/GamePortHandler.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "net/GameLogReader.h"
#include "game/ResultCheck.h"
#include "http/FormRequest.h"
#include "net/GamePortNames.h"
#include "net/NumberText.h"
#include "net/RecordGrammar.h"

namespace {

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
    out = std::strtod(text->c_str(), &end);
    return end == text->c_str() + text->size() && std::isfinite(out) && out >= 0 && out <= 36500;
}

}  // namespace

struct CGamePortHandler::Request {
    std::string_view login;
    std::string_view password;
    std::string_view clientAddress;
    int64_t now;
};

CGamePortHandler::CGamePortHandler(CDatabase& db, CAuthenticator& auth, Clock clock)
    : db_(db), auth_(auth), clock_(std::move(clock))
{
}

HttpReply CGamePortHandler::Busy()
{
    HttpReply reply = StateReply(kStateServerBusy, 503);
    reply.command = "gameport";
    reply.reason = "work queue full";
    return reply;
}

HttpReply CGamePortHandler::Handle(std::string_view body, std::string_view clientAddress)
{
    CFormRequest form;
    HttpReply reply = form.Parse(body) == CFormRequest::Status::Ok ? Dispatch(form, clientAddress) : BadRequest();
    // Only names of our own reach the log and the metrics, never text the client chose.
    const std::string* cmd = form.Find(net::kCmdParam);
    bool known = cmd && (*cmd == net::kGetTourList || *cmd == net::kSetTourGame || *cmd == net::kGetTourTable);
    reply.command = known ? *cmd : "invalid";
    return reply;
}

HttpReply CGamePortHandler::Dispatch(const CFormRequest& form, std::string_view clientAddress)
{
    const std::string* login = form.Find(net::kLoginParam);
    const std::string* password = form.Find(net::kPassParam);
    const std::string* cmd = form.Find(net::kCmdParam);
    if (!login || !password || !cmd || login->empty() || login->size() > kMaxLogin ||
        password->empty() || password->size() > kMaxPassword)
        return BadRequest();
    Request r{*login, *password, clientAddress, clock_()};
    if (*cmd == net::kGetTourList) return TourList(r);
    if (*cmd == net::kSetTourGame) return TourGame(r, form);
    if (*cmd == net::kGetTourTable) return TourTable(r, form);
    return BadRequest();
}

std::optional<HttpReply> CGamePortHandler::Open(CDatabase::Mode mode, const Request& r,
                                                std::unique_ptr<CDbTransaction>& txn,
                                                UserRow& user)
{
    txn = db_.Begin(mode);
    if (!txn) return ServerError("no database connection");
    switch (auth_.Login(*txn, r.login, r.password, r.clientAddress, r.now, user)) {
    case LoginOutcome::Ok: return std::nullopt;
    case LoginOutcome::Failed: return StateReply(net::kStateLoginFailed);
    case LoginOutcome::Locked: return StateReply(net::kStateUserLocked);
    case LoginOutcome::Error: break;
    }
    return ServerError("the user could not be read");
}

std::optional<HttpReply> CGamePortHandler::FindBegunTour(CDbTransaction& txn, int64_t id,
                                                         int64_t now, TourRow& tour)
{
    DbStatus found = txn.FindTour(id, tour);
    if (found == DbStatus::Failed) return ServerError("the tournament could not be read");
    if (found == DbStatus::NotFound || tour.start > now) return StateReply(net::kStateTourUnavailable);
    return std::nullopt;
}

HttpReply CGamePortHandler::TourList(const Request& r)
{
    std::unique_ptr<CDbTransaction> txn;
    UserRow user;
    if (auto early = Open(CDatabase::Mode::Read, r, txn, user)) return *early;
    if (user.alias.empty()) return StateReply(net::kStateUserNoAlias);
    std::vector<TourRow> tours;
    if (txn->ListTours(r.now, tours) != DbStatus::Ok || txn->Commit() != DbStatus::Ok)
        return ServerError("the tournaments could not be read");
    net::CRecordWriter reply;
    for (const TourRow& t : tours)
        reply.AddRecord({std::to_string(t.id), t.title, "-", Days(t.days),
                         Days(double(t.start - r.now) / 86400.0), "-",
                         std::to_string(t.seed)});
    reply.AddField(net::kStateKey, net::kStateOk);
    reply.AddField(net::kAliasKey, user.alias);
    return OkReply(reply.Text());
}

HttpReply CGamePortHandler::TourGame(const Request& r, const CFormRequest& form)
{
    int64_t tourId = 0, score = 0;
    double days = 0;
    const std::string* log = form.Find(net::kLogParam);
    if (!ReadInteger(form.Find(net::kTourParam), 0, INT32_MAX, tourId) ||
        !ReadInteger(form.Find(net::kScoreParam), 0, UINT32_MAX, score) ||
        !ReadDays(form.Find(net::kTimeParam), days) || !log || log->size() > net::CGameLogReader::kMaxText)
        return BadRequest();
    std::unique_ptr<CDbTransaction> txn;
    UserRow user;
    if (auto early = Open(CDatabase::Mode::Write, r, txn, user)) return *early;
    TourRow tour;
    if (auto early = FindBegunTour(*txn, tourId, r.now, tour)) return *early;
    if (r.now >= tour.End()) return StateReply(net::kStateExpired);
    if (!CResultCheck::Valid(*log, static_cast<uint32_t>(score), days, tour, r.now))
        return StateReply(net::kStateGameInvalid);
    // A game is played once: the same log under a second name is a copy.
    const DbStatus copied = txn->FindLogOfOther(tour.id, user.id, *log);
    if (copied == DbStatus::Ok) return StateReply(net::kStateGameInvalid);
    if (copied != DbStatus::NotFound) return ServerError("the results could not be read");
    ResultRow result{tour.id, user.id, static_cast<uint32_t>(score), days, *log};
    if (txn->SaveBestResult(result) != DbStatus::Ok || txn->Commit() != DbStatus::Ok)
        return ServerError("the result could not be stored");
    return StateReply(net::kStateOk);
}

HttpReply CGamePortHandler::TourTable(const Request& r, const CFormRequest& form)
{
    int64_t tourId = 0;
    if (!ReadInteger(form.Find(net::kTourParam), 0, INT32_MAX, tourId)) return BadRequest();
    std::unique_ptr<CDbTransaction> txn;
    UserRow user;
    if (auto early = Open(CDatabase::Mode::Read, r, txn, user)) return *early;
    TourRow tour;
    std::vector<TableRow> rows;
    if (auto early = FindBegunTour(*txn, tourId, r.now, tour)) return *early;
    if (txn->ReadTable(tour.id, tour.size, rows) != DbStatus::Ok || txn->Commit() != DbStatus::Ok)
        return ServerError("the table could not be read");
    net::CRecordWriter reply;
    for (const TableRow& row : rows)
        reply.AddRecord({row.alias, std::to_string(row.score), Days(row.days)});
    reply.AddField(net::kStateKey, net::kStateOk);
    return OkReply(reply.Text());
}
