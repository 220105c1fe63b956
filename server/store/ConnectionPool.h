#pragma once
// CConnectionPool: engine connections kept for reuse, at most `max` open at once. A thread takes
// one for a transaction and gives it back afterwards; a new one is opened when none is idle and
// the cap allows, else the thread waits for one to come back (transactions are short). The cap
// keeps a server's share of a database's connection limit fixed however many threads it runs.
// Thread-safe.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

template <class T>
class CConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<T>()>;
    static constexpr std::chrono::seconds kWait{10};

    CConnectionPool(Factory open, size_t max) : open_(std::move(open)), max_(max) {}

    // An idle connection, or a new one; null when none can be opened or none came back in time.
    std::unique_ptr<T> Acquire()
    {
        {
            std::unique_lock lock(mutex_);
            if (!returned_.wait_for(lock, kWait, [this] { return !idle_.empty() || count_ < max_; }))
                return nullptr;
            if (!idle_.empty()) {
                std::unique_ptr<T> c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
            ++count_;
        }
        std::unique_ptr<T> c = open_();
        if (!c) Release(nullptr);
        return c;
    }

    // Gives a connection back; a connection that failed is dropped by passing null.
    void Release(std::unique_ptr<T> connection)
    {
        {
            std::lock_guard lock(mutex_);
            if (connection) idle_.push_back(std::move(connection));
            else --count_;
        }
        returned_.notify_one();
    }

private:
    Factory open_;
    size_t max_;
    std::mutex mutex_;
    std::condition_variable returned_;
    size_t count_ = 0;  // open connections, idle or taken
    std::vector<std::unique_ptr<T>> idle_;
};
