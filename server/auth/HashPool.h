#pragma once
// CHashPool: the threads that run password checks, with a bounded queue that is fair between
// client addresses and, within an address, between login names. The threads take from the
// addresses in turn and, within one, from its names in turn, so a thousand checks from one
// address delay another address's check by at most one check per busy address, and a flood
// of guesses at one name from a shared address delays the other names there by little.
// When the queue is full, a newcomer pushes out the newest check of the greediest name of the
// greediest address (that check is refused), unless the newcomer belongs to it: one client can
// fill the queue but never keep others out of it. Stop runs what is queued, then ends the
// threads. Thread-safe.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

class CHashPool {
public:
    struct Job {
        std::function<void()> run;
        std::function<void()> refuse;  // called instead of run when pushed out
    };

    CHashPool(size_t threads, size_t maxQueued);
    ~CHashPool();
    CHashPool(const CHashPool&) = delete;
    CHashPool& operator=(const CHashPool&) = delete;

    // False (and neither function called) when there is no room for this check.
    bool TrySubmit(std::string_view address, std::string_view name, Job job);
    void Stop();

    size_t Queued() const;
    size_t Busy() const { return busy_.load(); }

private:
    struct Address {
        std::unordered_map<std::string, std::deque<Job>> names;
        std::deque<std::string> turns;
        size_t size = 0;
    };

    // Takes the newest check of the greediest name of the greediest address into `out`,
    // unless that would be the newcomer's own; false when nothing may be pushed out.
    bool PushOut(const std::string& address, const std::string& name, Job& out);
    void Work();

    size_t maxQueued_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::unordered_map<std::string, Address> addresses_;
    std::deque<std::string> turns_;  // addresses with queued checks, in serving order
    size_t queued_ = 0;
    bool stopping_ = false;
    std::atomic<size_t> busy_{0};
    std::vector<std::thread> threads_;
};
