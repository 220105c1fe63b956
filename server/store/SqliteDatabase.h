#pragma once
// CSqliteDatabase: the embedded engine, one SQLite file in WAL mode. Connections are pooled,
// one per thread that holds a transaction; writers take the write lock at BEGIN, so a write
// transaction never fails half way on a lock another writer took meanwhile. Writers of this
// process queue on a mutex first: SQLite's own busy wait sleeps in steps, which under many
// writers costs far more than waiting in turn. Other processes still meet the busy timeout.
// Game results go through one writer thread that writes them in groups; the WAL is
// checkpointed by a thread of its own. Both end, their work done, with the database.
#include <sqlite3.h>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/ConnectionPool.h"
#include "store/Database.h"
#include "store/Statements.h"

class CSqliteDatabase : public CDatabase {
public:
    static constexpr size_t kMaxConnections = 128;
    // WAL pages past which a checkpoint runs: SQLite's own default.
    static constexpr int kCheckpointPages = 1000;

    // How a transaction begins and ends, prepared once per connection: parsing them again for
    // every request costs more than many of the requests' own statements.
    enum class Control { Begin, BeginImmediate, Commit, Rollback, Count };

    struct Connection {
        sqlite3* db = nullptr;
        std::array<sqlite3_stmt*, static_cast<size_t>(Stmt::Count)> stmts{};
        std::array<sqlite3_stmt*, static_cast<size_t>(Control::Count)> control{};
        // Runs one of the control statements; false with the engine's reason in `error`.
        bool Run(Control which, std::string& error);
        ~Connection();
    };

    // Opens (creating if needed) the file; null with `error` set when it cannot be opened.
    static std::unique_ptr<CSqliteDatabase> Open(const std::string& path, std::string& error);
    ~CSqliteDatabase() override;

    DbStatus Migrate(std::string& error) override;
    std::unique_ptr<CDbTransaction> Begin(Mode mode) override;
    // The copy check in a read of its own on the calling thread, then the write by this
    // database's result writer, a thread that writes the results queued while it wrote the
    // last ones together in one transaction: many players' results cost one BEGIN, one COMMIT
    // and one turn at the write lock, and no caller waits for another's write. `saved` is
    // called on the writer's thread (or at once when the check decides).
    void SaveResultAsync(ResultRow result, Saved saved) override;
    DbStatus SaveResult(const ResultRow& result) override;

    // Returns a connection to the pool (called by the transaction that borrowed it).
    void Release(std::unique_ptr<Connection> connection);

private:
    // A result waiting for the writer.
    struct PendingResult {
        ResultRow row;
        Saved saved;
        DbStatus status = DbStatus::Failed;
    };

    explicit CSqliteDatabase(std::string path);
    std::unique_ptr<Connection> Connect(std::string& error);
    // Writes one group, setting each result's status: together in one transaction, or, when
    // that fails, each in its own, so one bad result fails no other.
    void WriteGroup(std::vector<PendingResult>& group);
    bool WriteTogether(std::vector<PendingResult>& group);
    // The result writer's loop: until stopped and nothing is queued.
    void WriteResults();
    // Checkpoints run on a thread of their own instead of inside the commit that fills the
    // WAL: with its file sync, one would hold up every result queued behind that commit.
    // SQLite calls OnWalCommit after each commit of a connection of this database.
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
    void Checkpoints();

    std::string path_;
    CConnectionPool<Connection> pool_;
    std::mutex writer_;
    std::mutex groupMutex_;
    std::condition_variable groupQueued_;
    std::vector<PendingResult> queued_;  // for the next group
    bool stopping_ = false;
    std::thread resultWriter_;  // started by the first result
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWanted_;
    bool checkpointDue_ = false;
    bool checkpointStop_ = false;
    std::thread checkpointer_;  // started by the first full WAL
};
