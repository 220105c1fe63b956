// The connection pool's cap: connections are reused, at most `max` are open, a failed one frees
// its place.
#include "store/ConnectionPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using namespace std::chrono_literals;

TEST(ConnectionPool, ReusesAndWaitsAtTheCap)
{
    int opened = 0;
    CConnectionPool<int> pool([&] { return std::make_unique<int>(++opened); }, 2);
    auto a = pool.Acquire();
    auto b = pool.Acquire();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(opened, 2);

    auto third = std::async(std::launch::async, [&] { return pool.Acquire(); });
    EXPECT_EQ(third.wait_for(200ms), std::future_status::timeout);  // at the cap: it waits
    const int given = *a;
    pool.Release(std::move(a));
    ASSERT_EQ(third.wait_for(2s), std::future_status::ready);
    auto c = third.get();
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, given);  // the same connection, not a new one
    EXPECT_EQ(opened, 2);

    pool.Release(nullptr);  // b failed: its place is free for a new one
    b.reset();
    auto d = pool.Acquire();
    ASSERT_TRUE(d);
    EXPECT_EQ(opened, 3);
}

TEST(ConnectionPool, AConnectionThatCannotOpenFreesItsPlace)
{
    bool fail = true;
    CConnectionPool<int> pool([&]() -> std::unique_ptr<int> { return fail ? nullptr : std::make_unique<int>(1); }, 1);
    EXPECT_FALSE(pool.Acquire());
    fail = false;
    EXPECT_TRUE(pool.Acquire());  // does not wait for a place the failure took
}

}  // namespace
