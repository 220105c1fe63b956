#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/RegistryStore.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTransaction.h"
#include "support/TempStore.h"

// A child writes five-value records in transaction scopes and is killed at some point of its
// loop; after every kill the store must open and hold each record wholly or not at all.
namespace {

constexpr uint32_t kRecords = 12;
constexpr int kValues = 5;
constexpr int kKills = 60;

RegistryKey RecordKey(uint32_t index)
{
    RegistryKey app;
    OpenAppKey(app);
    const CWString path = CWString::Concat(app.path, CWString(u"\\Records\\R"));
    return RegistryKey(CWString::Concat(path, CWString(static_cast<int>(index))));
}

CWString ValueName(int v) { return CWString::Concat(CWString(u"V"), CWString(v)); }

// Record seq % kRecords gets generation seq in all its values; every third write replaces the
// record's key as a whole, as the score tables do.
bool WriteRecord(uint32_t seq)
{
    const RegistryKey key = RecordKey(seq % kRecords);
    platform::StoreTransaction scope;
    if (seq % 3 == 0) DeleteKeyTree(key);
    for (int v = 0; v < kValues; ++v) {
        if (!WriteDword(key, ValueName(v), seq)) return false;
    }
    return scope.Commit();
}

// Reports each committed generation on `fd`; runs until killed.
[[noreturn]] void RunWriter(const std::string& path, int fd, uint32_t firstSeq)
{
    std::string message;
    if (!platform::OpenStore(path, message)) _exit(2);
    for (uint32_t seq = firstSeq;; ++seq) {
        if (!WriteRecord(seq)) _exit(3);
        if (write(fd, &seq, sizeof seq) != sizeof seq) _exit(4);
    }
}

// Reads committed generations until `wanted` have come or the pipe ends; the last one seen.
int ReadCommitted(int fd, int wanted, uint32_t& last)
{
    int seen = 0;
    uint32_t seq = 0;
    size_t have = 0;
    while (wanted < 0 || seen < wanted) {
        const ssize_t n = read(fd, reinterpret_cast<char*>(&seq) + have, sizeof seq - have);
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        if (have < sizeof seq) continue;
        last = seq;
        have = 0;
        ++seen;
    }
    return seen;
}

void ExpectWholeRecords(uint32_t lastCommitted, bool anyCommitted)
{
    for (uint32_t index = 0; index < kRecords; ++index) {
        const RegistryKey key = RecordKey(index);
        uint32_t first = 0;
        if (!ReadDword(key, ValueName(0), first)) {
            CWString name;
            EXPECT_FALSE(EnumSubkey(key, 0, name));
            for (int v = 1; v < kValues; ++v) EXPECT_FALSE(ReadDword(key, ValueName(v), first)) << index;
            continue;
        }
        EXPECT_EQ(first % kRecords, index);
        for (int v = 1; v < kValues; ++v) {
            uint32_t value = 0;
            EXPECT_TRUE(ReadDword(key, ValueName(v), value)) << "record " << index << " value " << v;
            EXPECT_EQ(value, first) << "record " << index << " value " << v;
        }
    }
    // A commit the writer saw succeed survives its death.
    if (!anyCommitted) return;
    uint32_t value = 0;
    EXPECT_TRUE(ReadDword(RecordKey(lastCommitted % kRecords), ValueName(0), value));
    EXPECT_GE(value, lastCommitted);
}

}  // namespace

TEST(StoreCrash, KilledWriterLeavesWholeRecords)
{
    testsupport::CTempDir dir;
    const std::string path = dir.File("registry.sqlite");
    std::string message;
    ASSERT_TRUE(platform::OpenStore(path, message)) << message;
    platform::CloseStore();

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> commitsBeforeKill(0, 6);
    uint32_t lastCommitted = 0;
    bool anyCommitted = false;

    for (int kill = 0; kill < kKills && !HasFailure(); ++kill) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(path, fds[1], anyCommitted ? lastCommitted + 1 : 0);
        }
        close(fds[1]);
        const int wanted = commitsBeforeKill(random);
        const int seen = ReadCommitted(fds[0], wanted, lastCommitted);
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // Commits reported between the read and the kill count too.
        const int late = ReadCommitted(fds[0], -1, lastCommitted);
        close(fds[0]);
        anyCommitted = anyCommitted || seen + late > 0;
        ASSERT_EQ(seen, wanted) << "writer ended by itself, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself, status " << status;

        ASSERT_TRUE(platform::OpenStore(path, message)) << "after kill " << kill << ": " << message;
        ExpectWholeRecords(lastCommitted, anyCommitted);
        platform::CloseStore();
    }
}
