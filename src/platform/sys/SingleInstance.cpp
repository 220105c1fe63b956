#include "platform/sys/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {
namespace fs = std::filesystem;

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";

std::string AbsoluteStore(const std::string& storePath)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(storePath, ec), ec);
    return p.lexically_normal().string();
}

socklen_t Address(const std::string& name, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // Abstract namespace: a leading NUL, no file to clean up after a crash.
    const size_t n = std::min(name.size(), sizeof addr.sun_path - 1);
    std::memcpy(addr.sun_path + 1, name.data(), n);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
}

void SetTimeout(int fd, int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool ReadLine(int fd, const char* expected)
{
    char buf[16] = {};
    size_t got = 0;
    while (got < sizeof buf - 1) {
        const ssize_t n = read(fd, buf + got, sizeof buf - 1 - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
        if (std::memchr(buf, '\n', got)) break;
    }
    return std::strcmp(buf, expected) == 0;
}

bool WriteAll(int fd, const char* text)
{
    const size_t n = std::strlen(text);
    return send(fd, text, n, MSG_NOSIGNAL) == static_cast<ssize_t>(n);
}

// Asks the instance that holds the lock to come forward. It may still be starting (lock taken,
// socket not yet bound), so connecting is retried for a moment.
bool AskRunning(const std::string& name)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un addr;
        const socklen_t len = Address(name, addr);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
            SetTimeout(fd, 2000);
            const bool ok = WriteAll(fd, kRequest) && ReadLine(fd, kAnswer);
            close(fd);
            return ok;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool IsFileAt(int fd, const std::string& path)
{
    struct stat held {}, named {};
    return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
}  // namespace

std::string CSingleInstance::SocketName(const std::string& storePath)
{
    // FNV-1a: stable across runs and builds, unlike std::hash.
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : AbsoluteStore(storePath)) h = (h ^ c) * 0x100000001b3ull;
    char name[40];
    std::snprintf(name, sizeof name, "quillo-%016llx", static_cast<unsigned long long>(h));
    return name;
}

CSingleInstance::Result CSingleInstance::Acquire(const std::string& storePath,
                                                 std::function<void()> onRaise)
{
    const std::string store = AbsoluteStore(storePath);
    std::error_code ec;
    folders_.Make(fs::path(store).parent_path(), ec);
    const std::string lockPath = store + ".lock";
    int fd = -1;
    // A holder that ends removes the lock file; one opened just before that is locked in vain,
    // so the lock counts only while it is the file at the path.
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error_ = "cannot create " + lockPath + ": " + std::strerror(errno);
            folders_.RemoveEmpty();
            return Result::kFailed;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return AskRunning(SocketName(store)) ? Result::kAnswered : Result::kSilent;
        }
        if (!IsFileAt(fd, lockPath)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        error_ = "cannot hold " + lockPath + ": it keeps being replaced";
        return Result::kFailed;
    }
    lockFd_ = fd;
    lockPath_ = lockPath;
    onRaise_ = std::move(onRaise);
    // Without the socket the lock still keeps a second instance out; it just cannot raise us.
    if (Listen(SocketName(store))) listener_ = std::thread([this] { Serve(); });
    return Result::kFirst;
}

bool CSingleInstance::Listen(const std::string& name)
{
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return false;
    sockaddr_un addr;
    const socklen_t len = Address(name, addr);
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listenFd_, 4) != 0 ||
        pipe2(stopPipe_, O_CLOEXEC) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    return true;
}

void CSingleInstance::Serve()
{
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        SetTimeout(client, 1000);
        if (ReadLine(client, kRequest)) {
            if (onRaise_) onRaise_();
            WriteAll(client, kAnswer);
        }
        close(client);
    }
}

CSingleInstance::~CSingleInstance()
{
    if (listener_.joinable()) {
        const char stop = 1;
        [[maybe_unused]] ssize_t n = write(stopPipe_[1], &stop, 1);
        listener_.join();
    }
    // Removed while still locked, so no later start can lock this file after we let go.
    if (lockFd_ >= 0) unlink(lockPath_.c_str());
    for (int fd : {listenFd_, stopPipe_[0], stopPipe_[1], lockFd_})
        if (fd >= 0) close(fd);
    folders_.RemoveEmpty();
}

}  // namespace platform
