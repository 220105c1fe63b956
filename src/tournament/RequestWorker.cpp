#include "tournament/RequestWorker.h"

#include <system_error>

#include "platform/clock/Clock.h"

CRequestWorker::CRequestWorker(Request request) : request_(std::move(request))
{
    try {
        thread_ = std::thread(&CRequestWorker::Body, this);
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

void CRequestWorker::Body()
{
    {
        platform::CRealTimePace pace;
        result_ = request_();
    }
    done_ = true;
}
