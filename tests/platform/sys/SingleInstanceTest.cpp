/*
 * Checks that one store has one running instance, with a lock file beside the store deciding who
 * is first. Acquire either takes the lock, reaches the holder and makes its callback run, or fails
 * with an error text. Destroying the holder gives the lock up and removes what was made for it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/sys/Event.h"
#include "platform/sys/SingleInstance.h"
#include "support/Process.h"

using platform::CSingleInstance;
using Result = CSingleInstance::Result;

TEST(SingleInstance, SecondStartWithTheSameStoreRaisesTheFirst)
{
    testsupport::CTempDir dir;
    // Neither folder exists yet, so Acquire has to create them before it can place the lock.
    const std::string store = dir.File("deep/er/registry.sqlite");
    // Declared before the instance whose callback refers to it, so it is destroyed after that
    // instance.
    platform::CEvent raised;
    CSingleInstance first;
    ASSERT_EQ(first.Acquire(store, [&] { raised.Set(); }), Result::kFirst);
    EXPECT_TRUE(std::filesystem::exists(store + ".lock")) << "the lock lives beside the store";

    CSingleInstance second;
    EXPECT_EQ(second.Acquire(store, [] {}), Result::kAnswered);
    EXPECT_TRUE(raised.Wait(10000));

    // The same store reached by another spelling is the same instance.
    CSingleInstance third;
    EXPECT_EQ(third.Acquire(dir.File("deep/./er/../er/registry.sqlite"), [] {}), Result::kAnswered);
}

TEST(SingleInstance, TheHolderTakesAwayTheFoldersItMadeForTheLock)
{
    testsupport::CTempDir dir;
    {
        // The inner scope ends the holder before the folders are looked at.
        CSingleInstance holder;
        ASSERT_EQ(holder.Acquire(dir.File("new/deeper/registry.sqlite"), [] {}), Result::kFirst);
        // This file keeps "new" from being empty, so only "deeper" may go.
        testsupport::WriteTextFile(dir.File("new/kept.txt"), "x");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("new/deeper")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("new/kept.txt"))) << "a folder that holds more stays";
}

TEST(SingleInstance, OtherStoresRunSideBySideAndTheLockEndsWithItsHolder)
{
    testsupport::CTempDir dir;
    // Held by pointer so that it can be destroyed midway while the other instance lives on.
    auto first = std::make_unique<CSingleInstance>();
    ASSERT_EQ(first->Acquire(dir.File("a.sqlite"), [] {}), Result::kFirst);
    CSingleInstance other;
    EXPECT_EQ(other.Acquire(dir.File("b.sqlite"), [] {}), Result::kFirst);
    EXPECT_NE(CSingleInstance::SocketName(dir.File("a.sqlite")), CSingleInstance::SocketName(dir.File("b.sqlite")));

    first.reset();
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.sqlite.lock"))) << "a clean exit leaves no lock";
    EXPECT_TRUE(std::filesystem::exists(dir.File("b.sqlite.lock")));
    CSingleInstance next;
    EXPECT_EQ(next.Acquire(dir.File("a.sqlite"), [] {}), Result::kFirst);
}

TEST(SingleInstance, UnwritableFolderFails)
{
    testsupport::CTempDir dir;
    // A regular file stands where a folder is needed, which fails even for root, whom permission
    // bits would not stop.
    testsupport::WriteTextFile(dir.File("file"), "x");
    CSingleInstance instance;
    EXPECT_EQ(instance.Acquire(dir.File("file/registry.sqlite"), [] {}), Result::kFailed);
    EXPECT_NE(instance.Error().find("registry.sqlite.lock"), std::string::npos) << instance.Error();
}
