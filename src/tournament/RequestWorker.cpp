#include "tournament/RequestWorker.h"

#include <system_error>

#include "platform/clock/Clock.h"

CRequestWorker::CRequestWorker(Request request)
    : request_(std::move(request)),
      // Held from before the thread starts: a worker slow to be scheduled must not let virtual
      // time run past the request's deadline before the request is even sent.
      pace_(std::make_unique<platform::CRealTimePace>())
{
    try {
        thread_ = std::thread(&CRequestWorker::Body, this);
    } catch (const std::system_error&) {
        // No thread: the request counts as failed, as any transport failure would.
        pace_.reset();
        done_ = true;
    }
}

CRequestWorker::~CRequestWorker() { Join(); }

GamePortResult CRequestWorker::Join()
{
    if (thread_.joinable()) thread_.join();
    return result_;
}

void CRequestWorker::Body()
{
    result_ = request_();
    pace_.reset();
    done_ = true;
}
