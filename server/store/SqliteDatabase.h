#pragma once
// CSqliteDatabase: the embedded engine, one SQLite file in WAL mode. Connections are pooled,
// one per thread that holds a transaction; writers take the write lock at BEGIN, so a write
// transaction never fails half way on a lock another writer took meanwhile. Writers of this
// process queue on a mutex first: SQLite's own busy wait sleeps in steps, which under many
// writers costs far more than waiting in turn. Other processes still meet the busy timeout.
#include <sqlite3.h>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/ConnectionPool.h"
#include "store/Database.h"
#include "store/Statements.h"

class CSqliteDatabase : public CDatabase {
public:
    static constexpr size_t kMaxConnections = 128;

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
    // The copy check in a read of its own, then the write in a group commit: results that
    // arrive while one transaction writes are written together in the next, so many players'
    // results cost one BEGIN, one COMMIT and one turn at the write lock.
    DbStatus SaveResult(const ResultRow& result) override;

    // Returns a connection to the pool (called by the transaction that borrowed it).
    void Release(std::unique_ptr<Connection> connection);

private:
    // A result waiting for its group's transaction, on its sender's stack.
    struct PendingResult {
        const ResultRow* row;
        DbStatus status = DbStatus::Failed;
        bool done = false;
    };

    explicit CSqliteDatabase(std::string path);
    std::unique_ptr<Connection> Connect(std::string& error);
    // Writes one group, setting each result's status: together in one transaction, or, when
    // that fails, each in its own, so one bad result fails no other.
    void WriteGroup(const std::vector<PendingResult*>& group);
    bool WriteTogether(const std::vector<PendingResult*>& group);
    DbStatus WriteOne(const ResultRow& row);

    std::string path_;
    CConnectionPool<Connection> pool_;
    std::mutex writer_;
    std::mutex groupMutex_;
    std::condition_variable groupDone_;
    std::vector<PendingResult*> queued_;  // for the next group
    bool groupWriting_ = false;
};
