#pragma once
// CSingleInstance: one running game per store. The first start holds an exclusive lock on a file
// beside the store (STORE.lock; its folder is created when missing) and listens on a local socket
// whose name is derived from the store's absolute path; a later start with the same store finds
// the lock taken, asks the running one over that socket to raise its window, and should exit.
// Different stores never meet, so tests with their own stores run side by side. The holder removes
// the lock file (and the folders it made for it) when it is destroyed.
//
// Threads: the raise callback runs on the listener's own thread.
#include <functional>
#include <string>
#include <thread>

#include "platform/sys/MadeFolders.h"

namespace platform {

class CSingleInstance {
public:
    enum class Result {
        kFirst,     // this process is the one instance; it listens until destroyed
        kAnswered,  // another instance holds the store and was asked to come to the front
        kSilent,    // another instance holds the store but did not answer
        kFailed,    // the lock file could not be created
    };

    CSingleInstance() = default;
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // onRaise is called (on the listener thread) whenever a later start asks.
    Result Acquire(const std::string& storePath, std::function<void()> onRaise);
    // Why kFailed happened.
    const std::string& Error() const { return error_; }

    // The socket name (abstract namespace, without the leading NUL) for a store path.
    static std::string SocketName(const std::string& storePath);

private:
    bool Listen(const std::string& name);
    void Serve();

    int lockFd_ = -1;
    std::string lockPath_;
    CMadeFolders folders_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::thread listener_;
    std::function<void()> onRaise_;
    std::string error_;
};

}  // namespace platform
