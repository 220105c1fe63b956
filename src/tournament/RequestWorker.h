#pragma once
// CRequestWorker: one request to the tournament server on a thread of its own, so that the
// thread running screen code can keep presenting frames (and the status message) while it is in
// flight. The worker holds a real-time pace on the program's clock from its construction until
// the request has run, so a headless run's virtual time never outruns it.
//
// Threads: constructed, polled and joined by one thread (the screen-code thread), which does
// not touch what the request uses until Join has returned. The request itself may be cancelled
// from that thread by closing its connection.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/clock/Clock.h"

#include "tournament/GamePort.h"

class CRequestWorker {
public:
    using Request = std::function<GamePortResult()>;

    // Starts the request at once.
    explicit CRequestWorker(Request request);
    // Joins.
    ~CRequestWorker();
    CRequestWorker(const CRequestWorker&) = delete;
    CRequestWorker& operator=(const CRequestWorker&) = delete;

    bool Done() const { return done_.load(); }
    // Waits for the end and answers the request's result.
    GamePortResult Join();

private:
    void Body(std::unique_ptr<platform::CRealTimePace> pace);

    Request request_;
    GamePortResult result_ = GamePortResult::Failed;
    std::atomic<bool> done_{false};
    std::thread thread_;
};
