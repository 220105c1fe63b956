/*
 * Builds the form bodies, posts them over the caller's connection, turns each answer into a
 * GamePortResult and merges what arrived into the local store. The exchange functions at the end
 * tie the rest together: a body goes out through Posted, a Read function interprets the response,
 * Judged logs an unreadable one, and the store is written only after Ok. ConnectGamePort has to
 * succeed before the first exchange, and one credentials prefix serves the requests that follow.
 * Nothing is kept here between calls; the connection holds the last answer and the store holds the
 * records.
 */
#include "tournament/GamePort.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "net/FormCodec.h"
#include "net/GamePortNames.h"
#include "net/NumberText.h"
#include "net/RecordGrammar.h"
#include "tournament/HttpConnection.h"
#include "platform/sys/LocalTime.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

namespace {

// One row of a request's answer table: the STATE text as the server sends it and the result it
// stands for. MapState takes the first row that matches.
struct StateMeaning {
    const char* state;
    GamePortResult result;
};

// Only the list request knows the missing alias; the same STATE in answer to another request ends
// in Failed.
constexpr StateMeaning kListStates[] = {
    {net::kStateOk, GamePortResult::Ok},
    {net::kStateLoginFailed, GamePortResult::LoginFailed},
    {net::kStateUserLocked, GamePortResult::UserLocked},
    {net::kStateUserNoAlias, GamePortResult::NoAlias},
};

// Two different states share Unavailable, so the caller cannot tell whether the tournament or the
// game was the one refused.
constexpr StateMeaning kGameStates[] = {
    {net::kStateOk, GamePortResult::Ok},
    {net::kStateLoginFailed, GamePortResult::LoginFailed},
    {net::kStateUserLocked, GamePortResult::UserLocked},
    {net::kStateExpired, GamePortResult::Expired},
    {net::kStateGameInvalid, GamePortResult::Invalid},
    {net::kStateTourUnavailable, GamePortResult::Unavailable},
    {net::kStateGameUnavailable, GamePortResult::Unavailable},
};

constexpr StateMeaning kTableStates[] = {
    {net::kStateOk, GamePortResult::Ok},
    {net::kStateLoginFailed, GamePortResult::LoginFailed},
    {net::kStateUserLocked, GamePortResult::UserLocked},
};

// Borrows the text's units without copying, so the view must not outlive `text` or a change to it.
std::u16string_view View(const CWString& text) { return {text.Text(), static_cast<size_t>(text.Length())}; }

// Goes through a zero-terminated pointer, so a zero unit inside `units` would end the text there.
CWString Wide(const std::u16string& units) { return CWString(units.c_str()); }

bool FindNamedField(const CWString& page, const char* key, std::u16string& value)
{
    // Both texts are named locals because View only borrows: they have to live until FindField has
    // returned.
    const CWString wideKey(key);
    const CWString terminator(net::kFieldTerminator);
    return net::FindField(View(page), View(wideKey), View(terminator), value);
}

// The STATE of `page` by the request's table; no STATE, or one the request does not know, fails.
template <size_t N>
GamePortResult MapState(const CWString& page, const StateMeaning (&meanings)[N])
{
    std::u16string state;
    if (!FindNamedField(page, net::kStateKey, state)) return GamePortResult::Failed;
    // The temporary CWString lives to the end of the comparison, which is as long as its view is
    // needed.
    for (const StateMeaning& meaning : meanings)
        if (state == View(CWString(meaning.state))) return meaning.result;
    return GamePortResult::Failed;
}

// "name=" + enc(value), led by "&".
std::string Param(const char* name, const std::string& value)
{
    return std::string("&") + name + "=" + net::FormEncode(value);
}

// `prefix` and `fields` go in as they stand, so their values must already be encoded and `fields`
// must be empty or begin with "&", as Param makes it. The product id closes every body.
CWString Body(const CWString& prefix, const std::string& command, const std::string& fields)
{
    std::string body = prefix.ToUtf8();
    // An empty prefix must not leave a stray "&" in front of the command.
    if (!body.empty()) body += "&";
    body += std::string(net::kCmdParam) + "=" + command + fields;
    body += Param(net::kProductIdParam, std::to_string(net::kProductId));
    return CWString::FromUtf8(body);
}

// Turns the answer's day offsets into absolute times on the clock of `now`. Fields up to index 6
// are read, so a record needs at least seven.
TournamentRecord TournamentOf(const net::RecordFields<char16_t>& fields, const CWString& alias, uint32_t now)
{
    // id, title, -, duration days, start offset days, -, seed
    TournamentRecord t;
    t.player = alias;
    t.id = net::ParseWhole(fields[0]);
    t.title = Wide(fields[1]);
    const double duration = net::ParseDays(fields[3]);
    const double startOffset = net::ParseDays(fields[4]);
    t.seed = net::ParseWhole(fields[6]);
    // Unsigned wrap-around: a begun tournament has a negative offset, so it started before now.
    t.startDate = now - net::WrapToUint32(startOffset * -net::kSecondsPerDay);
    // Same negated form as the start: a duration of 7 days gives -604800, which wraps, and
    // subtracting it moves the end 604800 seconds past the start.
    t.endDate = t.startDate - net::WrapToUint32(duration * -net::kSecondsPerDay);
    // The answer carries no table size, so the default applies.
    t.maxRecords = TournamentRecord::kDefaultMaxRecords;
    return t;
}

ScoreRecord ScoreOf(const net::RecordFields<char16_t>& fields)
{
    // name, score, days since the tournament's start
    ScoreRecord record;
    record.playerName = Wide(fields[0]);
    record.score = net::ParseWhole(fields[1]);
    // Stays relative to the tournament's start, unlike the tournament's own dates: 1.5 days
    // becomes 129600 seconds.
    record.date = net::WrapToUint32(net::ParseDays(fields[2]) * net::kSecondsPerDay);
    return record;
}

// The one line a failed request leaves on stderr: the transport's reason, or the status of an
// answer the request cannot read. Neither the form (it holds the password) nor the answer.
void SayFailed(const char* command, const std::string& reason)
{
    std::fprintf(stderr, "quillo: tournament request %s failed: %s\n", command, reason.c_str());
    std::fflush(stderr);
}

// True means only that an answer arrived; what it says is left to the Read functions and Judged.
bool Posted(CHttpConnection& connection, const char* command, const CWString& body)
{
    if (connection.Post(body)) return true;
    SayFailed(command, connection.FailureReason());
    return false;
}

// Passes `result` through unchanged and logs only Failed. Refusals the server states clearly, such
// as LoginFailed, are left to the caller without a line on stderr.
GamePortResult Judged(const CHttpConnection& connection, const char* command, GamePortResult result)
{
    if (result == GamePortResult::Failed)
        SayFailed(command, "HTTP status " + std::to_string(connection.Status()) +
                               ", the answer has no STATE this request knows");
    return result;
}

}  // namespace

// Requests and answers

bool ConnectGamePort(CHttpConnection& connection, const CWString& url)
{
    // Connect sends no traffic, so an unreachable server shows up only at the first Post.
    const CWString headers(std::string("Content-Type: ").append(net::kFormContentType).c_str());
    if (connection.Connect(url, headers, CWString("POST"))) return true;
    SayFailed("connect", connection.FailureReason());
    return false;
}

CWString MakeCredentialsPrefix(const CWString& user, const CWString& password)
{
    // Encoding keeps a "&" or "=" inside a password from splitting the form: "a&b" travels as
    // "a%26b". Body must therefore not encode the prefix again.
    const std::string prefix = std::string(net::kLoginParam) + "=" + net::FormEncode(user.ToUtf8()) + "&" +
                               net::kPassParam + "=" + net::FormEncode(password.ToUtf8());
    return CWString::FromUtf8(prefix);
}

CWString TournamentListBody(const CWString& prefix) { return Body(prefix, net::kGetTourList, std::string()); }

CWString TournamentGameBody(const CWString& prefix, uint32_t tournamentId, const ScoreRecord& record)
{
    // The record's date is stored in seconds but travels as days, the reverse of what ScoreOf does
    // on reading.
    const std::string fields = Param(net::kTourParam, std::to_string(tournamentId)) +
                               Param(net::kScoreParam, std::to_string(record.score)) +
                               Param(net::kLogParam, record.log.ToUtf8()) +
                               Param(net::kTimeParam, net::DaysTextOfSeconds(record.date));
    return Body(prefix, net::kSetTourGame, fields);
}

CWString TournamentTableBody(const CWString& prefix, uint32_t tournamentId)
{
    return Body(prefix, net::kGetTourTable, Param(net::kTourParam, std::to_string(tournamentId)));
}

GamePortResult ReadTournamentList(const CWString& page, uint32_t now, std::vector<TournamentRecord>& received,
                                  size_t* offered)
{
    // Cleared before the state is judged, so a refused answer leaves no records from an earlier
    // call.
    received.clear();
    if (offered) *offered = 0;
    const GamePortResult result = MapState(page, kListStates);
    if (result != GamePortResult::Ok) return result;
    std::u16string alias;
    // Still Ok, with an empty list and `offered` at 0: the login worked, but the tournaments would
    // have no player to belong to.
    if (!FindNamedField(page, net::kAliasKey, alias)) return result;
    const auto records = net::ReadRecords(View(page), net::kTournamentFields);
    // Counted before the cut, so the caller can notice it: with 250 records `offered` is 250 while
    // `received` gets 200.
    if (offered) *offered = records.size();
    // Every stored tournament costs each later load and a request per synchronisation: a list
    // past any real server's is cut, so that no answer can make the store unusable.
    const size_t taken = std::min(records.size(), kMaxListedTournaments);
    received.reserve(taken);
    for (size_t i = 0; i < taken; ++i) received.push_back(TournamentOf(records[i], Wide(alias), now));
    return result;
}

GamePortResult ReadGameAnswer(const CWString& page) { return MapState(page, kGameStates); }

GamePortResult ReadTournamentTable(const CWString& page, std::vector<ScoreRecord>& received)
{
    received.clear();
    const GamePortResult result = MapState(page, kTableStates);
    if (result != GamePortResult::Ok) return result;
    for (const auto& fields : net::ReadRecords(View(page), net::kScoreFields)) received.push_back(ScoreOf(fields));
    return result;
}

// Exchanges

GamePortResult RequestTournamentList(CHttpConnection& connection, const CWString& prefix)
{
    if (!Posted(connection, net::kGetTourList, TournamentListBody(prefix))) return GamePortResult::Failed;
    std::vector<TournamentRecord> received;
    size_t offered = 0;
    // The clock is read after Post has returned, so a slow request does not shift the dates
    // computed from the answer's offsets.
    const GamePortResult result = Judged(
        connection, net::kGetTourList, ReadTournamentList(connection.Response(), platform::LocalNow(), received, &offered));
    if (result != GamePortResult::Ok) return result;
    if (offered > received.size())
        std::fprintf(stderr, "quillo: the server listed %zu tournaments; only the first %zu are taken\n", offered,
                     received.size());
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    // A known id is skipped because its dates were fixed when it was first stored; saving it again
    // would recompute them from a new `now`.
    for (const TournamentRecord& t : received)
        if (list.FindTournament(t.id) == nullptr) list.SaveTournament(t);
    return result;
}

GamePortResult SendTournamentGame(CHttpConnection& connection, const CWString& prefix, const TournamentRecord& t)
{
    CScoreTable table;
    table.LoadScores(t);
    // `mine` is used until the body has been built, so `table` has to stay alive beside it.
    const ScoreRecord* mine = table.GetScore(table.OwnIndex());
    // Nothing to send counts as success. Records taken from a server table carry no log, so such a
    // record is not sent back.
    if (mine == nullptr || mine->log.Length() == 0) return GamePortResult::Ok;
    if (!Posted(connection, net::kSetTourGame, TournamentGameBody(prefix, t.id, *mine))) return GamePortResult::Failed;
    return Judged(connection, net::kSetTourGame, ReadGameAnswer(connection.Response()));
}

GamePortResult RequestTournamentTable(CHttpConnection& connection, const CWString& prefix, const TournamentRecord& t)
{
    if (!Posted(connection, net::kGetTourTable, TournamentTableBody(prefix, t.id))) return GamePortResult::Failed;
    std::vector<ScoreRecord> received;
    const GamePortResult result =
        Judged(connection, net::kGetTourTable, ReadTournamentTable(connection.Response(), received));
    // An empty table is still Ok and leaves the stored scores untouched.
    if (result != GamePortResult::Ok || received.empty()) return result;
    CScoreTable table;
    table.LoadScores(t);
    // Each record is moved into an object handed to the table, so `received` holds only emptied
    // records afterwards.
    for (ScoreRecord& record : received) table.InsertScore(std::make_unique<ScoreRecord>(std::move(record)));
    table.SaveScores();
    return result;
}
