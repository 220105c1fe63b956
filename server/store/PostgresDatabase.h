#pragma once
// CPostgresDatabase: the engine for many server processes over one database. Connections are
// pooled; each prepares every statement once when it opens. libpqxx throws, so every call into
// it is caught here and becomes a DbStatus. Write transactions are READ COMMITTED; Read and
// SingleWrite ones send no BEGIN/COMMIT, each statement one round trip. The statements are
// written so that concurrent writers from several processes keep each player's best.
#include <memory>
#include <string>

#include "store/ConnectionPool.h"
#include "store/Database.h"

struct PgConnection;  // a pqxx connection, defined where libpqxx is included

class CPostgresDatabase : public CDatabase {
public:
    // Per process: a server's requests hold a connection only for their transaction, and
    // PostgreSQL allows 100 connections by default for all the processes that share it: two
    // servers fit, and 64 clients measured no faster with more.
    static constexpr size_t kMaxConnections = 32;

    // Null with `error` set when no connection can be made to `url`.
    static std::unique_ptr<CPostgresDatabase> Open(const std::string& url, std::string& error);
    ~CPostgresDatabase() override;

    DbStatus Migrate(std::string& error) override;
    std::unique_ptr<CDbTransaction> Begin(Mode mode) override;
    // The copy check and the write as one statement: one round trip.
    DbStatus SaveResult(const ResultRow& result) override;

    void Release(std::unique_ptr<PgConnection> connection);

    // `url` with its password (in the user part or a password= parameter) replaced by "***",
    // for messages.
    static std::string WithoutPassword(const std::string& url);

private:
    explicit CPostgresDatabase(std::string url);
    std::unique_ptr<PgConnection> Connect(std::string& error) const;

    std::string url_;
    CConnectionPool<PgConnection> pool_;
};
