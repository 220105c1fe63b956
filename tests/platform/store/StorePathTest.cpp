/*
 * Checks the order in which ResolveStorePath looks for the store's file, by setting one stronger
 * source after another in the process environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/store/StorePath.h"

TEST(StorePath, OrderOfOverrides)
{
    setenv("HOME", "/home/p", 1);
    unsetenv("QUILLO_STORE");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::ResolveStorePath(""), "/home/p/.local/share/quillo/registry.sqlite");
    // A relative XDG_DATA_HOME counts as unset, so the expected path stays the one under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(platform::ResolveStorePath(""), "/home/p/.local/share/quillo/registry.sqlite");
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(platform::ResolveStorePath(""), "/xdg/quillo/registry.sqlite");
    setenv("QUILLO_STORE", "/env/s.sqlite", 1);
    EXPECT_EQ(platform::ResolveStorePath(""), "/env/s.sqlite");
    EXPECT_EQ(platform::ResolveStorePath("/cli/s.sqlite"), "/cli/s.sqlite");
    unsetenv("QUILLO_STORE");
    unsetenv("XDG_DATA_HOME");
}
