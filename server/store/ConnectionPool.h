#pragma once
// CConnectionPool: idle engine connections kept for reuse. A thread takes one for a transaction
// and gives it back afterwards; a new one is opened when none is idle, so the pool grows to the
// number of threads that hold transactions at once. Thread-safe.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

template <class T>
class CConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    explicit CConnectionPool(Factory open) : open_(std::move(open)) {}

    // An idle connection, or a new one; null when none can be opened.
    std::unique_ptr<T> Acquire()
    {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                std::unique_ptr<T> c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
        }
        return open_();
    }

    // A connection that failed is dropped by passing null.
    void Release(std::unique_ptr<T> connection)
    {
        if (!connection) return;
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }

private:
    Factory open_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<T>> idle_;
};
