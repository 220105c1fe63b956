#pragma once
// The game-port protocol, the game's side: the three requests, what their answers mean, and how
// received tournaments and tables enter the store. Every request is a form posted over one open
// CHttpConnection; every value in it is percent-encoded from UTF-8. Anything malformed in an
// answer ends in Failed, never in a half-read record.
//
// The Read functions judge an answer already received and touch nothing else; the Request and
// Send functions post, read and then store. Store access follows CScoreTable's one-thread rule.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/WString.h"
#include "tournament/ScoreRecord.h"
#include "tournament/TournamentRecord.h"

class CHttpConnection;

enum class GamePortResult : int32_t {
    Ok = 0,
    Expired = 1,
    Invalid = 2,
    Failed = 3,
    LoginFailed = 4,
    UserLocked = 5,
    NoAlias = 6,
    Unavailable = 9,
};

// Connect with the game port's header text and verb.
bool ConnectGamePort(CHttpConnection& connection, const CWString& url);

// "login=" + enc(user) + "&pass=" + enc(password).
CWString MakeCredentialsPrefix(const CWString& user, const CWString& password);

// The request bodies: prefix, "&" (only after a non-empty prefix), the command and its fields.
CWString TournamentListBody(const CWString& prefix);
CWString TournamentGameBody(const CWString& prefix, uint32_t tournamentId, const ScoreRecord& record);
CWString TournamentTableBody(const CWString& prefix, uint32_t tournamentId);

// At most this many tournaments are taken from one list answer; the rest are ignored.
inline constexpr size_t kMaxListedTournaments = 200;

// getTourList: on Ok `received` holds the running tournaments with player = ALIAS, dated from
// `now` (none when the answer has no ALIAS): the first kMaxListedTournaments of them. `offered`,
// when given, is set to how many the answer held.
GamePortResult ReadTournamentList(const CWString& page, uint32_t now, std::vector<TournamentRecord>& received,
                                  size_t* offered = nullptr);
// setTourGame.
GamePortResult ReadGameAnswer(const CWString& page);
// getTourTable: on Ok `received` holds the table's records (no log, no key name).
GamePortResult ReadTournamentTable(const CWString& page, std::vector<ScoreRecord>& received);

// Fetches the tournament list (also the login check) and stores each tournament whose id is not
// stored yet; stored ones stay unchanged. "Now" is the game's local-time clock.
GamePortResult RequestTournamentList(CHttpConnection& connection, const CWString& prefix);
// Sends the result of `t`'s player (the first record under t.player) with its game log; Ok
// without traffic when that player has no record with a log here.
GamePortResult SendTournamentGame(CHttpConnection& connection, const CWString& prefix, const TournamentRecord& t);
// Fetches `t`'s table and ranks the received records among the stored ones; SaveScores keeps the
// best maxRecords.
GamePortResult RequestTournamentTable(CHttpConnection& connection, const CWString& prefix, const TournamentRecord& t);
