#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sys/SharedLibrary.h"

using platform::CSharedLibrary;

// What a run learns when a library or one of its functions is not there: the reason names the
// library (and the function), so a player can tell which package is missing.
TEST(SharedLibrary, MissingLibrariesAndFunctionsAreNamed)
{
    struct Case {
        const char* soname;
        const char* function;
        bool opens, binds;
        const char* reasonHas;
    };
    const Case cases[] = {
        {"libc.so.6", "strlen", true, true, ""},
        {"libc.so.6", "quillo_no_such_function", true, false, "libc.so.6 has no quillo_no_such_function"},
        {"libquillo-none.so.0", "strlen", false, false, "libquillo-none.so.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.soname) + " " + c.function);
        CSharedLibrary library;
        std::string reason;
        EXPECT_EQ(library.Open(c.soname, reason), c.opens);
        size_t (*function)(const char*) = nullptr;
        EXPECT_EQ(library.Bind(function, c.function, reason), c.binds);
        EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << reason;
        if (c.binds) {
            ASSERT_NE(function, nullptr);
            EXPECT_EQ(function("seven.."), 7u);
        } else {
            EXPECT_EQ(function, nullptr);
        }
    }
}
