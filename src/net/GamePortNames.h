#pragma once
// The words of the game-port protocol, shared by the game's requests and the server's answers.
// Every request is a form posted to one page; every answer is a record list followed by named
// fields (see RecordGrammar.h).
#include <cstddef>

namespace net {

// The page every request goes to, below the server's root.
inline constexpr char kGamePortPath[] = "kevor/kvGamePort.jsp";
inline constexpr char kFormContentType[] = "application/x-www-form-urlencoded";

// The product number of this game, sent with every request.
inline constexpr int kProductId = 16;

// Form field names, in the order the requests send them.
inline constexpr char kLoginParam[] = "login";
inline constexpr char kPassParam[] = "pass";
inline constexpr char kCmdParam[] = "cmd";
inline constexpr char kTourParam[] = "tour";
inline constexpr char kScoreParam[] = "score";
inline constexpr char kLogParam[] = "log";
inline constexpr char kTimeParam[] = "time";
inline constexpr char kProductIdParam[] = "productid";

// Commands.
inline constexpr char kGetTourList[] = "getTourList";
inline constexpr char kSetTourGame[] = "setTourGame";
inline constexpr char kGetTourTable[] = "getTourTable";

// Named answer fields: KEY, one separator character, the value, the terminator.
inline constexpr char kStateKey[] = "STATE";
inline constexpr char kAliasKey[] = "ALIAS";
inline constexpr char kFieldTerminator[] = "%";

// STATE values.
inline constexpr char kStateOk[] = "OK";
inline constexpr char kStateLoginFailed[] = "LOGIN_FAILED";
inline constexpr char kStateUserLocked[] = "USER_LOCKED";
inline constexpr char kStateUserNoAlias[] = "USER_NO_ALIAS";
inline constexpr char kStateExpired[] = "EXPIRED";
inline constexpr char kStateGameInvalid[] = "GAME_INVALID";
inline constexpr char kStateTourUnavailable[] = "TOUR_UNAVAILABLE";
inline constexpr char kStateGameUnavailable[] = "GAME_UNAVAILABLE";

// Fields per record: a tournament of getTourList (id, title, -, duration days, start offset
// days, -, seed) and a score of getTourTable (name, score, days since the tournament's start).
inline constexpr size_t kTournamentFields = 7;
inline constexpr size_t kScoreFields = 3;

}  // namespace net
