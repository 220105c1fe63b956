/*
 * Begin borrows a pooled connection, prepares its statements, takes the writer mutex for modes
 * other than Read and wraps it all in a transaction object, whose destructor gives everything
 * back. Game results take a longer path: the calling thread checks for a copy and queues the row,
 * and the writer thread drains the queue through that same Begin. Commits on these connections
 * call a hook that wakes the checkpoint thread once the WAL is long enough. Migrate has to succeed
 * before the first Begin, because statements cannot be prepared against tables that do not exist.
 */
#include "store/SqliteDatabase.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>

#include "store/Migrations.h"
#include "store/SqlTransaction.h"

namespace {

// Five seconds for SQLite to retry a lock held elsewhere before a statement fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// `error` is written only on failure. The message belongs to SQLite's allocator, hence
// sqlite3_free, which accepts null.
bool Exec(sqlite3* db, const std::string& sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// A view of the statement's current row: each sqlite3_step changes what it reads, so one object
// serves a whole result.
class CSqliteRow : public CSqlRow {
public:
    explicit CSqliteRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
    int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double Real(int column) const override { return sqlite3_column_double(stmt_, column); }
    std::string Text(int column) const override
    {
        // The text is fetched before its byte count because fetching may convert the value and
        // change its length. NULL becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, sqlite3_column_bytes(stmt_, column)) : std::string();
    }

private:
    sqlite3_stmt* stmt_;
};

class CSqliteTransaction : public CSqlTransaction {
public:
    CSqliteTransaction(CSqliteDatabase& owner, std::unique_ptr<CSqliteDatabase::Connection> c,
                       std::unique_lock<std::mutex> writing)
        : owner_(owner), connection_(std::move(c)), writing_(std::move(writing))
    {
    }
    // Without a successful Commit the work is undone, also when Commit was tried and failed.
    // `writing_` unlocks only after this body, so the next writer in the process starts once the
    // rollback is over. The database must outlive its transactions.
    ~CSqliteTransaction() override
    {
        std::string ignored;
        if (!done_) connection_->Run(CSqliteDatabase::Control::Rollback, ignored);
        owner_.Release(std::move(connection_));
    }

    DbStatus Commit() override
    {
        if (done_) return DbStatus::Failed;
        std::string error;
        done_ = connection_->Run(CSqliteDatabase::Control::Commit, error);
        return done_ ? DbStatus::Ok : DbStatus::Failed;
    }

protected:
    DbStatus Run(Stmt which, std::span<const SqlValue> params, const SqlRowFn& onRow,
                 int64_t* changed) override
    {
        sqlite3_stmt* stmt = connection_->stmts[static_cast<size_t>(which)];
        // SQLite refuses to bind to a statement that is still mid-run, so the reset comes first.
        // Clearing makes a parameter that is not supplied NULL instead of a leftover from the last
        // run.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (!Bind(stmt, params)) return DbStatus::Failed;
        CSqliteRow row(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            if (onRow) onRow(row);
        DbStatus status = DbStatus::Ok;
        // The extended code is needed to tell a unique violation from other constraint failures,
        // which count as Failed.
        if (rc != SQLITE_DONE)
            status = sqlite3_extended_errcode(connection_->db) == SQLITE_CONSTRAINT_UNIQUE
                         ? DbStatus::Duplicate
                         : DbStatus::Failed;
        // SQLite reports the rows of the latest insert, update or delete on this connection, so
        // the number means something only for statements that write.
        if (changed) *changed = sqlite3_changes(connection_->db);
        sqlite3_reset(stmt);
        return status;
    }

private:
    // SQLite treats $1 as a name and numbers parameters by first appearance: in a statement that
    // mentions $2 before $1, $2 has index 1. Looking each name up keeps values in their places; a
    // name the statement lacks fails the bind.
    static bool Bind(sqlite3_stmt* stmt, std::span<const SqlValue> params)
    {
        char name[24];
        for (size_t i = 0; i < params.size(); ++i) {
            std::snprintf(name, sizeof name, "$%zu", i + 1);
            int index = sqlite3_bind_parameter_index(stmt, name);
            if (index == 0) return false;
            int rc = std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, int64_t>) return sqlite3_bind_int64(stmt, index, v);
                    if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(stmt, index, v);
                    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive
                    // this call.
                    if constexpr (std::is_same_v<T, std::string_view>)
                        return sqlite3_bind_text64(stmt, index, v.data(), v.size(),
                                                   SQLITE_TRANSIENT, SQLITE_UTF8);
                },
                params[i]);
            if (rc != SQLITE_OK) return false;
        }
        return true;
    }

    CSqliteDatabase& owner_;
    std::unique_ptr<CSqliteDatabase::Connection> connection_;
    std::unique_lock<std::mutex> writing_;  // held by a write transaction until it ends
    bool done_ = false;
};

}  // namespace

// Statements go before the handle, since sqlite3_close refuses to close while one remains. Null
// entries are harmless, so a half-prepared connection can end here too.
CSqliteDatabase::Connection::~Connection()
{
    for (sqlite3_stmt* s : stmts) sqlite3_finalize(s);
    for (sqlite3_stmt* s : control) sqlite3_finalize(s);
    sqlite3_close(db);
}

bool CSqliteDatabase::Connection::Run(Control which, std::string& error)
{
    // Indexed by Control, so the order must follow the enum.
    static constexpr const char* kSql[] = {"BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
    sqlite3_stmt*& stmt = control[static_cast<size_t>(which)];
    if (!stmt && sqlite3_prepare_v3(db, kSql[static_cast<size_t>(which)], -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                                    nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    // Reset after failure as well, so that the statement can be stepped again.
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

std::unique_ptr<CSqliteDatabase> CSqliteDatabase::Open(const std::string& path, std::string& error)
{
    // Memory statistics take a global mutex on every allocation; nothing here reads them. It
    // must be set before SQLite initialises, which the first open does.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // The file holds the password hashes: made for its owner alone. SQLite gives the WAL and
    // the shared-memory file the database file's mode, so they are private too.
    int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
    std::unique_ptr<CSqliteDatabase> db(new CSqliteDatabase(path));
    // WAL is a property of the file: set once here, on a connection of its own.
    std::unique_ptr<Connection> first = db->Connect(error);
    if (!first) return nullptr;
    if (!Exec(first->db, "PRAGMA journal_mode=WAL", error)) {
        error = "cannot use the SQLite database " + path + ": " + error;
        return nullptr;
    }
    return db;
}

CSqliteDatabase::CSqliteDatabase(std::string path)
    : path_(std::move(path)), pool_(
                                  [this] {
                                      // The reason is dropped here: callers of Acquire see only a
                                      // null connection.
                                      std::string ignored;
                                      return Connect(ignored);
                                  },
                                  kMaxConnections)
{
}

CSqliteDatabase::~CSqliteDatabase()
{
    // Results still queued are written before the connections go.
    {
        // The flag is set under the mutex so that the writer cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard lock(groupMutex_);
        stopping_ = true;
    }
    groupQueued_.notify_one();
    if (resultWriter_.joinable()) resultWriter_.join();
    {
        // The checkpointer stops second because the writer's last commits may still start or wake
        // it through the hook.
        std::lock_guard lock(checkpointMutex_);
        checkpointStop_ = true;
    }
    checkpointWanted_.notify_one();
    if (checkpointer_.joinable()) checkpointer_.join();
}

// Runs on the committing thread, so it only sets a flag. At 999 pages it returns at once; at 1000
// it asks for a checkpoint. An error code from here would surface as the commit's own result,
// hence SQLITE_OK throughout.
int CSqliteDatabase::OnWalCommit(void* self, sqlite3*, const char*, int pages)
{
    if (pages < kCheckpointPages) return SQLITE_OK;
    auto* db = static_cast<CSqliteDatabase*>(self);
    {
        std::lock_guard lock(db->checkpointMutex_);
        if (db->checkpointStop_) return SQLITE_OK;
        db->checkpointDue_ = true;
        // Started under the mutex, so two commits at once cannot both create the thread.
        if (!db->checkpointer_.joinable()) db->checkpointer_ = std::thread([db] { db->Checkpoints(); });
    }
    db->checkpointWanted_.notify_one();
    return SQLITE_OK;
}

void CSqliteDatabase::Checkpoints()
{
    std::string ignored;
    std::unique_ptr<Connection> own = Connect(ignored);
    std::unique_lock lock(checkpointMutex_);
    for (;;) {
        checkpointWanted_.wait(lock, [this] { return checkpointDue_ || checkpointStop_; });
        if (checkpointStop_) return;
        // Cleared before the work, so a commit that arrives during the checkpoint sets it again
        // and gets another round.
        checkpointDue_ = false;
        lock.unlock();
        // Passive: it copies what no reader still needs and never waits for a writer; the
        // next commit past the threshold asks again for the rest.
        if (own) sqlite3_wal_checkpoint_v2(own->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

std::unique_ptr<CSqliteDatabase::Connection> CSqliteDatabase::Connect(std::string& error)
{
    auto c = std::make_unique<Connection>();
    // NOMUTEX turns off SQLite's own locking of the connection, so only one thread may use it at a
    // time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // A failed open usually still yields a handle, which supplies the message and is closed by the
    // Connection destructor.
    if (sqlite3_open_v2(path_.c_str(), &c->db, flags, nullptr) != SQLITE_OK) {
        error = "cannot open the SQLite database " + path_ + ": " +
                (c->db ? sqlite3_errmsg(c->db) : "out of memory");
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
            error += " (there is no folder " + folder.string() + ")";
        return nullptr;
    }
    sqlite3_busy_timeout(c->db, kBusyTimeoutMs);
    sqlite3_wal_hook(c->db, &CSqliteDatabase::OnWalCommit, this);  // instead of checkpoints in the commit
    // These settings belong to the connection, not the file, so each new one needs them.
    if (!Exec(c->db, "PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL", error)) {
        error = "cannot use the SQLite database " + path_ + ": " + error;
        return nullptr;
    }
    return c;
}

// Statements are prepared on first use of a connection after the schema exists.
static bool Prepare(CSqliteDatabase::Connection& c)
{
    // Statements already prepared are skipped, which makes later calls cheap. kStatementSql must
    // keep the order of Stmt, whose values index both arrays.
    for (size_t i = 0; i < c.stmts.size(); ++i) {
        if (c.stmts[i]) continue;
        if (sqlite3_prepare_v3(c.db, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &c.stmts[i],
                               nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

void CSqliteDatabase::Release(std::unique_ptr<Connection> connection)
{
    pool_.Release(std::move(connection));
}

std::unique_ptr<CDbTransaction> CSqliteDatabase::Begin(Mode mode)
{
    std::unique_ptr<Connection> c = pool_.Acquire();
    if (!c) return nullptr;
    if (!Prepare(*c)) {
        // This connection is not reused: the pool gets null in its place and `c` closes it on
        // return.
        pool_.Release(nullptr);
        return nullptr;
    }
    std::unique_lock<std::mutex> writing;
    // Taken before BEGIN IMMEDIATE and handed to the transaction. A thread that already holds a
    // write transaction must not begin another, as it would wait for itself.
    if (mode != Mode::Read) writing = std::unique_lock(writer_);
    std::string error;
    if (!c->Run(mode != Mode::Read ? Control::BeginImmediate : Control::Begin, error)) {
        Release(std::move(c));
        return nullptr;
    }
    return std::make_unique<CSqliteTransaction>(*this, std::move(c), std::move(writing));
}

void CSqliteDatabase::SaveResultAsync(ResultRow result, Saved saved)
{
    if (const DbStatus copied = FindCopy(result); copied != DbStatus::NotFound) return saved(copied);
    {
        std::lock_guard lock(groupMutex_);
        queued_.push_back(PendingResult{std::move(result), std::move(saved)});
        if (!resultWriter_.joinable()) resultWriter_ = std::thread([this] { WriteResults(); });
    }
    groupQueued_.notify_one();
}

// Blocks until the callback has run, so do not call it while holding a write transaction: the
// writer thread would wait for that lock and this thread for the writer.
DbStatus CSqliteDatabase::SaveResult(const ResultRow& result)
{
    std::promise<DbStatus> answered;
    std::future<DbStatus> answer = answered.get_future();
    SaveResultAsync(result, [&answered](DbStatus status) { answered.set_value(status); });
    return answer.get();
}

void CSqliteDatabase::WriteResults()
{
    std::unique_lock lock(groupMutex_);
    for (;;) {
        groupQueued_.wait(lock, [this] { return !queued_.empty() || stopping_; });
        // Waking with an empty queue can only mean stopping, so queued results are written before
        // the thread ends.
        if (queued_.empty()) return;
        std::vector<PendingResult> group;
        // Takes the whole queue, then unlocks so callers can go on adding. If five results arrive
        // while one is being written, those five form the next group.
        group.swap(queued_);
        lock.unlock();
        WriteGroup(group);
        // Called without the mutex, so a callback may queue another result; a slow one delays the
        // next group.
        for (PendingResult& p : group) p.saved(p.status);
        lock.lock();
    }
}

void CSqliteDatabase::WriteGroup(std::vector<PendingResult>& group)
{
    // False means nothing was committed, so the fallback starts from a clean slate.
    if (group.size() > 1 && WriteTogether(group)) return;
    for (PendingResult& p : group) p.status = WriteBest(p.row);
}

bool CSqliteDatabase::WriteTogether(std::vector<PendingResult>& group)
{
    // Local on purpose: its destructor rolls back and frees the writer mutex before WriteGroup
    // tries the rows one by one.
    std::unique_ptr<CDbTransaction> txn = Begin(Mode::Write);
    if (!txn) return false;
    for (const PendingResult& p : group)
        if (txn->SaveBestResult(p.row) != DbStatus::Ok) return false;  // rolled back
    if (txn->Commit() != DbStatus::Ok) return false;
    // Set only after the commit, so no result is reported saved and then rolled back.
    for (PendingResult& p : group) p.status = DbStatus::Ok;
    return true;
}

DbStatus CSqliteDatabase::Migrate(std::string& error)
{
    std::unique_ptr<Connection> c = pool_.Acquire();
    if (!c) {
        error = "cannot open the database";
        return DbStatus::Failed;
    }
    // Taking the write lock first makes processes that start together migrate in turn. Once a step
    // fails, `ok` skips the others and `error` keeps the first reason.
    bool ok = Exec(c->db, "BEGIN IMMEDIATE", error) &&
              Exec(c->db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)",
                   error);
    std::set<int> have;
    if (ok) {
        sqlite3_stmt* q = nullptr;
        ok = sqlite3_prepare_v2(c->db, "SELECT version FROM schema_version", -1, &q, nullptr) ==
             SQLITE_OK;
        int rc;
        while (ok && (rc = sqlite3_step(q)) == SQLITE_ROW) have.insert(sqlite3_column_int(q, 0));
        sqlite3_finalize(q);
    }
    // The set is sorted, so its last element is the highest version: a file at 3 is refused by a
    // program that knows only up to 2.
    if (ok && !have.empty() && *have.rbegin() > LatestSchemaVersion()) {
        error = kNewerSchemaError;
        ok = false;
    }
    for (const Migration& m : Migrations()) {
        if (!ok || have.contains(m.version)) continue;
        for (const std::string& sql : MigrationStatements(m, "INTEGER PRIMARY KEY"))
            ok = ok && Exec(c->db, sql, error);
        // Recorded in the same transaction as the changes, so a version is never marked without
        // them.
        ok = ok && Exec(c->db, "INSERT INTO schema_version VALUES (" + std::to_string(m.version) + ")",
                        error);
    }
    ok = ok && Exec(c->db, "COMMIT", error);
    // The connection returns to the pool and must not carry an open transaction. If BEGIN itself
    // failed, this fails too and is ignored.
    if (!ok) sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
    Release(std::move(c));
    return ok ? DbStatus::Ok : DbStatus::Failed;
}
