#pragma once
// CConnectionQueue: the HTTP server's workers, with a cap on connections. Each accepted
// connection is one job that a worker serves until it closes (keep-alive included); at most
// `maxPending` wait for a worker. When that many wait, the accepting thread blocks, so further
// clients wait in the kernel's listen queue instead of costing the server memory and sockets.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CConnectionQueue : public httplib::TaskQueue {
public:
    CConnectionQueue(size_t workers, size_t maxPending);
    ~CConnectionQueue() override;

    void enqueue(std::function<void()> fn) override;
    // Serves what is queued, then ends the workers.
    void shutdown() override;
    // Lets a blocked enqueue through, for a server that is stopping.
    void Release();

private:
    void Work();

    size_t maxPending_;
    std::mutex mutex_;
    std::condition_variable ready_;  // a job arrived, or shutdown
    std::condition_variable room_;   // a job was taken, or release
    std::deque<std::function<void()>> jobs_;
    bool shutdown_ = false;
    bool released_ = false;
    std::vector<std::thread> threads_;
};
