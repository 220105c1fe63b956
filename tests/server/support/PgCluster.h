#pragma once
// A throwaway PostgreSQL cluster for the tests of one test program run: initdb and pg_ctl of
// Debian's postgresql package in a temporary folder owned by the postgres user (run as that
// user when the tests run as root, since PostgreSQL refuses root), listening on 127.0.0.1 at a
// free port with its socket in that folder and a random password, with pg_stat_statements
// loaded for the tests that count statements. Started on first use, stopped and removed at
// program exit, failed or not.
#include <string>

namespace servertest {

class CPgCluster {
public:
    // The running cluster, started if needed; null when PostgreSQL is not installed or would
    // not start (`Why` says which).
    static CPgCluster* Get();
    static const std::string& Why();
    // True when PostgreSQL is not installed at all: the one case in which its tests skip.
    static bool NotInstalled();

    // A new, empty database on the cluster; its URL.
    std::string NewDatabase();
    // The cluster's postmaster (its processes are its children), or 0 when it cannot be read.
    int PostmasterPid() const;

    ~CPgCluster();

private:
    CPgCluster() = default;
    bool Start(std::string& why);
    std::string Url(const std::string& database) const;
    void StartWatchdog();

    std::string bin_, dir_, password_;
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
    int watchdog_ = -1;
    int watchdogPipe_ = -1;
};

}  // namespace servertest

// In a test body: skips the test when PostgreSQL is not installed, fails it when an installed
// PostgreSQL could not start a cluster (so a broken set-up never passes as skipped).
#define REQUIRE_PG_CLUSTER(cluster)                                                   \
    servertest::CPgCluster* cluster = servertest::CPgCluster::Get();                  \
    if (!cluster && servertest::CPgCluster::NotInstalled())                           \
        GTEST_SKIP() << "PostgreSQL: " << servertest::CPgCluster::Why();             \
    if (!cluster) FAIL() << "PostgreSQL is installed but its cluster did not start: "  \
                         << servertest::CPgCluster::Why()
