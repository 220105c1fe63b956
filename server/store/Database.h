#pragma once
// CDatabase: the server's storage, one interface over two engines (SQLite and PostgreSQL) that
// run the same numbered migrations. All work happens in a CDbTransaction; every statement is
// prepared and takes its values as bound parameters, never as SQL text.
//
// Threads: a CDatabase is shared by all request threads; each Begin hands out a transaction on
// a connection of its own, which one thread uses until the transaction is destroyed. Destroying
// a Write transaction that was not committed rolls it back; a SingleWrite's statement may count
// as soon as it ran. No call throws.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class DbStatus {
    Ok,
    NotFound,   // no row matched
    Duplicate,  // a unique name already exists
    Failed,     // the engine reported an error; the transaction is rolled back
};

struct UserRow {
    int64_t id = 0;
    std::string name;
    std::string alias;     // empty: the user has no game alias
    std::string passHash;  // argon2id string as libsodium writes it
    bool locked = false;
};

struct TourRow {
    int64_t id = 0;
    std::string title;
    int64_t start = 0;  // seconds since 1970 (UTC)
    int32_t days = 0;   // running time
    uint32_t seed = 0;
    int32_t size = 10;  // rows of the table a client receives
    int64_t end = -1;   // when it ends, seconds since 1970; -1: `days` after the start
    // Results are replayed from their moves; false accepts logs without moves (other clients).
    bool verified = true;

    int64_t End() const { return end >= 0 ? end : start + int64_t{days} * 86400; }
};

struct TableRow {
    std::string alias;
    uint32_t score = 0;
    double days = 0;   // when the result was made, days since the tournament's start
    int64_t rank = 0;  // 1 for the best; equal scores share a rank (1, 2, 2, 4)
};

// A user as the administration lists them.
struct UserSummary {
    std::string name;
    std::string alias;
    bool locked = false;
    int64_t results = 0;  // tournaments the user has a result in
};

// One stored result, for the administrator.
struct StoredResult {
    std::string name;  // the player's login name
    std::string alias;
    uint32_t score = 0;
    double days = 0;
    size_t logBytes = 0;
};

struct ResultRow {
    int64_t tourId = 0;
    int64_t userId = 0;
    uint32_t score = 0;
    double days = 0;
    std::string log;
};

class CDbTransaction {
public:
    virtual ~CDbTransaction() = default;

    virtual DbStatus Commit() = 0;

    virtual DbStatus FindUser(std::string_view name, UserRow& out) = 0;
    virtual DbStatus AddUser(UserRow& user) = 0;  // sets user.id
    virtual DbStatus SetLocked(std::string_view name, bool locked) = 0;
    virtual DbStatus SetPassword(std::string_view name, std::string_view passHash) = 0;
    virtual DbStatus SetAlias(std::string_view name, std::string_view alias) = 0;
    // The user and every result of theirs; `results` receives how many results went.
    virtual DbStatus RemoveUser(std::string_view name, int64_t& results) = 0;
    // By name.
    virtual DbStatus ListUsers(std::vector<UserSummary>& out) = 0;
    // The name of a user who has `alias`; NotFound when nobody has it.
    virtual DbStatus FindAliasOwner(std::string_view alias, std::string& name) = 0;

    virtual DbStatus AddTour(TourRow& tour) = 0;  // sets tour.id
    virtual DbStatus FindTour(int64_t id, TourRow& out) = 0;
    // Every tournament by id; with `runningAt` >= 0 only those begun and not over at that time.
    virtual DbStatus ListTours(int64_t runningAt, std::vector<TourRow>& out) = 0;
    // Moves the end of a tournament to `end`.
    virtual DbStatus SetTourEnd(int64_t id, int64_t end) = 0;
    // The tournament and its results; `results` receives how many results went.
    virtual DbStatus RemoveTour(int64_t id, int64_t& results) = 0;

    // Keeps the player's best: a first result is stored, an equal or higher score replaces
    // the stored one (score, days and log together), a lower one changes nothing.
    virtual DbStatus SaveBestResult(const ResultRow& result) = 0;
    // Best first; equal scores by the earlier time, then alias.
    virtual DbStatus ReadTable(int64_t tourId, int32_t limit, std::vector<TableRow>& out) = 0;
    // FindTour and then ReadTable with the tournament's size (NotFound: no such tournament);
    // an engine may answer both in one round trip.
    virtual DbStatus ReadTourTable(int64_t tourId, TourRow& tour, std::vector<TableRow>& out) = 0;
    // Rows `offset`.. of the same order, at most `limit`, ranked as in the whole table. The
    // index on (tour, score, days) serves it, so a late page costs a walk, not a sort.
    virtual DbStatus ReadTablePage(int64_t tourId, int64_t offset, int32_t limit,
                                   std::vector<TableRow>& out) = 0;
    virtual DbStatus CountResults(int64_t tourId, int64_t& count) = 0;
    // Ok when another player than `userId` already has exactly this log in the tournament.
    virtual DbStatus FindLogOfOther(int64_t tourId, int64_t userId, std::string_view log) = 0;
    // Every result of the tournament, in table order.
    virtual DbStatus ListResults(int64_t tourId, std::vector<StoredResult>& out) = 0;
    // Removes the result of the player named `name`, answering what it was in `removed`.
    virtual DbStatus RemoveResult(int64_t tourId, std::string_view name, StoredResult& removed) = 0;
};

class CDatabase {
public:
    // Read: statements that only read; an engine whose every statement sees the latest commits
    // anyway (PostgreSQL at READ COMMITTED) runs them without BEGIN/COMMIT. Write: statements
    // that change, atomic together. SingleWrite: exactly one statement that changes; atomic by
    // itself, so an engine may run it without BEGIN/COMMIT (one round trip).
    enum class Mode { Read, Write, SingleWrite };

    virtual ~CDatabase() = default;

    // Runs the migrations the database does not have yet; safe when several processes start at
    // once on one database.
    virtual DbStatus Migrate(std::string& error) = 0;
    // A new transaction, or null when no connection could be had.
    virtual std::unique_ptr<CDbTransaction> Begin(Mode mode) = 0;

    // A game result: Duplicate when another player already has exactly this log in the
    // tournament (a copy), else the player's best is kept as SaveBestResult keeps it. Here the
    // check reads before the write begins, so no writer waits on it; an engine may merge the
    // two into one round trip.
    virtual DbStatus SaveResult(const ResultRow& result);
    // SaveResult with its answer handed to `saved`, on this thread or another, once; for a
    // caller that would rather not wait. The default answers at once with SaveResult's.
    using Saved = std::function<void(DbStatus)>;
    virtual void SaveResultAsync(ResultRow result, Saved saved);

protected:
    // SaveResult's check in a read of its own: Duplicate, NotFound (no copy) or Failed.
    DbStatus FindCopy(const ResultRow& result);
    // SaveResult's write: SaveBestResult in a SingleWrite of its own, committed.
    DbStatus WriteBest(const ResultRow& result);
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Null with `error` set when the
// URL names no engine or the database cannot be opened.
std::unique_ptr<CDatabase> OpenDatabase(const std::string& url, std::string& error);
