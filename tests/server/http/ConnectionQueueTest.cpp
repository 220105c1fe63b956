// The cap on connections: past the workers and the waiting room, the accepting thread waits.
#include "http/ConnectionQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>

namespace {

using namespace std::chrono_literals;

TEST(ConnectionQueue, AcceptingWaitsWhileWorkersAndWaitingRoomAreFull)
{
    std::latch release(1);  // outlives the queue's workers
    std::atomic<int> served{0};
    CConnectionQueue queue(1, 1);
    auto job = [&] {
        release.wait();
        ++served;
    };
    queue.enqueue(job);  // taken by the worker, which then waits
    std::this_thread::sleep_for(50ms);
    queue.enqueue(job);  // waits for the worker

    auto third = std::async(std::launch::async, [&] { queue.enqueue(job); });
    EXPECT_EQ(third.wait_for(300ms), std::future_status::timeout);  // no room: the acceptor waits

    release.count_down();
    EXPECT_EQ(third.wait_for(2s), std::future_status::ready);
    queue.shutdown();  // serves what waits, then ends
    EXPECT_EQ(served, 3);
}

TEST(ConnectionQueue, AStoppingServerIsLetThrough)
{
    std::latch release(1);
    CConnectionQueue queue(1, 1);
    queue.enqueue([&] { release.wait(); });
    std::this_thread::sleep_for(50ms);
    queue.enqueue([] {});
    auto blocked = std::async(std::launch::async, [&] { queue.enqueue([] {}); });
    ASSERT_EQ(blocked.wait_for(200ms), std::future_status::timeout);
    queue.Release();
    EXPECT_EQ(blocked.wait_for(2s), std::future_status::ready);
    release.count_down();
}

}  // namespace
