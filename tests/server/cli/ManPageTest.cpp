// quillo-server(1): it renders without a warning, describes every subcommand the program has,
// and is installed beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "server/support/ServerProcess.h"
#include "support/Process.h"

using namespace servertest;
namespace fs = std::filesystem;

namespace {

// The names under "Subcommands:" in a --help text.
std::vector<std::string> Subcommands(const std::string& help)
{
    std::vector<std::string> out;
    size_t at = help.find("\nSubcommands:\n");
    if (at == std::string::npos) return out;
    std::istringstream lines(help.substr(at + 14));
    std::string line;
    std::regex entry("  ([a-z][a-z-]*) .*");
    std::smatch m;
    while (std::getline(lines, line) && std::regex_match(line, m, entry)) out.push_back(m[1]);
    return out;
}

// Every command the program takes, as "user passwd", found through its own --help.
std::vector<std::string> Commands()
{
    std::vector<std::string> out;
    for (const std::string& group : Subcommands(RunAdmin({"--help"}).out)) {
        std::vector<std::string> subs = Subcommands(RunAdmin({group, "--help"}).out);
        if (subs.empty()) out.push_back(group);
        for (const std::string& sub : subs) out.push_back(group + " " + sub);
    }
    return out;
}

TEST(ManPageTest, RendersWithoutWarnings)
{
    testsupport::ProcessOptions o;
    o.setEnv = {"MANWIDTH=80"};
    const testsupport::ProcessResult r = testsupport::RunProcess({"man", "--warnings", "-l", QUILLO_SERVER_MAN}, o);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("QUILLO-SERVER(1)"), std::string::npos);
}

TEST(ManPageTest, DescribesEveryCommand)
{
    const std::string page = testsupport::ReadTextFile(QUILLO_SERVER_MAN);
    // Section headings name the commands, with roff's escapes taken out.
    std::set<std::string> described;
    std::istringstream lines(page);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.starts_with(".SS ")) continue;
        line = std::regex_replace(line.substr(4), std::regex("\\\\f[BIRP]|\\\\"), "");
        std::regex command("(^|, )([a-z]+(?: [a-z]+)?)");
        for (std::sregex_iterator it(line.begin(), line.end(), command), end; it != end; ++it)
            described.insert((*it)[2]);
    }
    const std::vector<std::string> commands = Commands();
    ASSERT_GE(commands.size(), 4u) << "the program's --help lists no commands";
    for (const std::string& c : commands)
        EXPECT_TRUE(described.contains(c)) << "quillo-server.1 has no section for `" << c << "`";
}

TEST(ManPageTest, InstallsBesideTheProgram)
{
    testsupport::CTempDir dir;
    const testsupport::ProcessResult r =
        testsupport::RunProcess({QUILLO_CMAKE, "--install", QUILLO_BUILD_DIR, "--prefix", dir.File("stage")});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path program = fs::path(dir.File("stage")) / QUILLO_INSTALL_BINDIR / "quillo-server";
    ASSERT_TRUE(fs::exists(program)) << program;
    EXPECT_TRUE(fs::exists(fs::path(dir.File("stage")) / QUILLO_INSTALL_MANDIR / "man1/quillo-server.1"));
    const testsupport::ProcessResult help = testsupport::RunProcess({program.string(), "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("serve"), std::string::npos);
}

}  // namespace
