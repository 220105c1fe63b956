/*
 * Checks the command line parser against its own help text, the README and fixed argument lists.
 * The help and README tests turn both texts into ordered lists of entries such as "--scale N", so
 * one comparison catches a missing, extra, renamed or moved option. The range test reads limits
 * out of the help and feeds them back through ParseArgs. The remaining tests pass arguments to a
 * fresh CommandLine and look at its fields, the status and the error text.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"

namespace {
// nullopt: the command line runs; else the status Parse answered.
std::optional<int> ParseArgs(std::vector<std::string> args, CommandLine& cmd, std::string& err)
{
    // The program name takes slot 0, as in main. It must go in before the pointers are collected
    // below, because an insertion moves the strings and would leave those pointers dangling.
    args.insert(args.begin(), "quillo");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::string out;
    return cmd.Parse(static_cast<int>(argv.size()), argv.data(), out, err);
}

std::string Help()
{
    CommandLine cmd;
    std::string out, err;
    char name[] = "quillo";
    char help[] = "--help";
    char* argv[] = {name, help};
    EXPECT_EQ(cmd.Parse(2, argv, out, err), 0);
    return out;
}

// The option lines of the help: "--scale N", "-h, --help", in their order.
std::vector<std::string> HelpOptions(const std::string& help)
{
    std::vector<std::string> options;
    // Without an "Options:" heading, find gives npos and substr throws std::out_of_range, so the
    // test fails instead of comparing an empty list.
    std::istringstream in(help.substr(help.find("Options:")));
    std::string line;
    // An option line has exactly two blanks before its dash, and at least two blanks part it from
    // its description. "  --scale N   text" yields "--scale N", while a deeper indented
    // continuation line does not match.
    const std::regex option(R"(^  (-[-a-z, ]*?[a-z]( [A-Z]+)?) {2,})");
    for (std::smatch m; std::getline(in, line) && line.rfind("Keys:", 0) != 0;)
        if (std::regex_search(line, m, option)) options.push_back(m[1]);
    return options;
}

// The README's synopsis, "[--scale N] ... [-h | --help]", in the same form.
std::vector<std::string> ReadmeOptions()
{
    const std::string readme = testsupport::ReadTextFile(std::string(QUILLO_SOURCE_DIR) + "/README.md");
    // The synopsis is searched from this heading on, so an earlier "quillo" example in the README
    // is not taken for it. If either is missing, substr below throws.
    const size_t section = readme.find("\n## Options\n");
    const size_t synopsis = readme.find("    quillo ", section);
    // The synopsis ends at the first blank line. If none follows, the count is larger than the
    // rest of the text and substr stops at its end.
    const std::string block = readme.substr(synopsis, readme.find("\n\n", synopsis) - synopsis);
    std::vector<std::string> options;
    const std::regex item(R"(\[([^\]]+)\])");
    // Takes what stands between each pair of brackets and writes alternatives as the help does:
    // "[-h | --help]" becomes "-h, --help".
    for (auto it = std::sregex_iterator(block.begin(), block.end(), item); it != std::sregex_iterator(); ++it)
        options.push_back(std::regex_replace((*it)[1].str(), std::regex(" \\| "), ", "));
    return options;
}
}  // namespace

// The help reads as written by hand: the README's options with its placeholders, no parser
// notation, lines that fit a terminal.
TEST(CommandLine, HelpListsTheReadmesOptionsInPlainWords)
{
    const std::string help = Help();
    const std::vector<std::string> readme = ReadmeOptions();
    // Two empty lists would compare equal, so the README must have yielded something first.
    ASSERT_FALSE(readme.empty());
    EXPECT_EQ(HelpOptions(help), readme);
    // These are plain substring searches over the whole help, so even a word like "PRINT" would
    // fail on "INT".
    for (const char* artefact : {"{", "}", "INT", "TEXT", "FLOAT", "Needs:", "Excludes:", "REQUIRED", " in ["})
        EXPECT_EQ(help.find(artefact), std::string::npos) << artefact << " in\n" << help;
    std::istringstream in(help);
    for (std::string line; std::getline(in, line);) EXPECT_LE(line.size(), 80u) << line;
}

// Every range the help states is the one the parser keeps: both ends accepted, one past each
// refused.
TEST(CommandLine, TheRangesTheHelpNamesAreTheOnesEnforced)
{
    const std::string help = Help();
    std::istringstream in(help);
    // The word boundary before the low number keeps it whole: the greedy ".*" would otherwise
    // leave only "0" of "10 to 500". The power form has to come first in the alternatives, or "0
    // to 2^40" would match with 2 as its top.
    const std::regex ranged(R"(^  (--[a-z-]+) [A-Z]+ .*\b(\d+) to (2\^\d+|\d+)\b)");
    int ranges = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, ranged)) continue;
        ++ranges;
        const std::string option = m[1];
        const int64_t low = std::stoll(m[2]);
        const std::string high = m[3];
        // "2^40" becomes 1 shifted by 40, which is 1099511627776. The 1 has to be 64 bits wide for
        // that shift.
        const int64_t top = high.rfind("2^", 0) == 0 ? int64_t{1} << std::stoi(high.substr(2)) : std::stoll(high);
        struct Case {
            int64_t value;
            bool accepted;
        };
        for (const Case& c : {Case{low, true}, Case{top, true}, Case{low - 1, false}, Case{top + 1, false}}) {
            SCOPED_TRACE(option + " " + std::to_string(c.value));
            CommandLine cmd;
            std::string err;
            const auto status = ParseArgs({"--headless", option, std::to_string(c.value)}, cmd, err);
            // A status means that Parse ended the run, so it must be present exactly when the
            // value is to be refused.
            EXPECT_EQ(status.has_value(), !c.accepted) << err;
        }
    }
    // If the help's wording changed and the pattern matched nothing, the loop would check nothing
    // and pass; this count prevents that.
    EXPECT_GE(ranges, 2) << "the help names no ranges:\n" << help;
}

// The case without arguments pins the defaults. Auto-pause is the one flag that starts out true,
// and its option clears it; the last case shows that the options combine.
TEST(CommandLine, FlagsSetWhatTheyName)
{
    struct Case {
        std::vector<std::string> args;
        bool fullscreen, autoPause, headless;
    };
    const Case cases[] = {
        {{}, false, true, false},
        {{"--fullscreen"}, true, true, false},
        {{"--no-auto-pause"}, false, false, false},
        {{"--headless", "--no-auto-pause", "--fullscreen"}, true, false, true},
    };
    for (const Case& c : cases) {
        CommandLine cmd;
        std::string err;
        EXPECT_FALSE(ParseArgs(c.args, cmd, err).has_value()) << err;
        EXPECT_EQ(cmd.fullscreen, c.fullscreen);
        EXPECT_EQ(cmd.autoPause, c.autoPause);
        EXPECT_EQ(cmd.headless, c.headless);
    }
}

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
            // Comparing the number's text with the argument shows that it was stored without
            // rounding or clamping.
            EXPECT_EQ(std::to_string(*cmd.now), c.value);
        } else {
            EXPECT_EQ(status, 2);
            EXPECT_NE(err.find("--now"), std::string::npos) << err;
            // The first line break must be the last character. An empty err would also pass here,
            // since npos equals 0 - 1 in size_t, but the search for "--now" above has already
            // ruled that out.
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        }
    }
}
