#include "tournament/RequestWorker.h"

#include <memory>
#include <system_error>

#include "platform/clock/Clock.h"

CRequestWorker::CRequestWorker(Request request) : request_(std::move(request))
{
    // The pace starts here, not on the new thread: a thread that is slow to start must not let
    // virtual time run to the limit before its request has even been sent.
    auto pace = std::make_unique<platform::CRealTimePace>();
    try {
        thread_ = std::thread(&CRequestWorker::Body, this, std::move(pace));
    } catch (const std::system_error&) {
        // No thread: the request counts as failed, as any transport failure would.
        done_ = true;
    }
}

CRequestWorker::~CRequestWorker() { Join(); }

GamePortResult CRequestWorker::Join()
{
    if (thread_.joinable()) thread_.join();
    return result_;
}

void CRequestWorker::Body(std::unique_ptr<platform::CRealTimePace> pace)
{
    result_ = request_();
    pace.reset();
    done_ = true;
}
