#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// nullopt: the command line runs; else the status Parse answered.
std::optional<int> ParseArgs(std::vector<std::string> args, CommandLine& cmd, std::string& err)
{
    args.insert(args.begin(), "quillo");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::string out;
    return cmd.Parse(static_cast<int>(argv.size()), argv.data(), out, err);
}
}  // namespace

TEST(CommandLine, NowAcceptsOnlyTimesTheGameCanComputeWith)
{
    struct Case {
        const char* value;
        bool accepted;
    };
    const Case cases[] = {
        {"0", true},
        {"1783155900", true},
        {"1099511627776", true},  // 2^40
        {"1099511627777", false},
        {"9223372036854775807", false},
        {"1234567890123456789012345678901", false},  // would clamp to the largest int64
        {"-1", false},
        {"-1234567890123456789012345678901", false},
        {"12abc", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CommandLine cmd;
        std::string err;
        const auto status = ParseArgs({"--headless", "--now", c.value}, cmd, err);
        if (c.accepted) {
            EXPECT_FALSE(status.has_value()) << err;
            ASSERT_TRUE(cmd.now.has_value());
            EXPECT_EQ(std::to_string(*cmd.now), c.value);
        } else {
            EXPECT_EQ(status, 2);
            EXPECT_NE(err.find("--now"), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        }
    }
}
