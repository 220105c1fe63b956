// The one rule a name breaks, and aligned columns.
#include "cli/NameRules.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/TextTable.h"
#include "http/ProtocolText.h"

namespace {

TEST(NameRulesTest, TheBrokenRuleIsNamed)
{
    struct Case {
        std::string alias;
        const char* problem;
    } cases[] = {
        {"Ann", ""},
        {"Zoë & \"Q\" 'x' >", ""},
        {"Ёжик", ""},
        {std::string(32, 'a'), ""},
        {"", "is empty"},
        {std::string(33, 'a'), "is 33 bytes long, more than 32"},
        {"\xff\xfe", "is not valid UTF-8"},
        {"tab\there", "holds a control character"},
        {"Cup #1", "holds #"},
        {"<b>", "holds <"},
        {"100%", "holds %"},
        {"my STATE", "holds the word STATE"},
        {"ALIAS", "holds the word ALIAS"},
        {"alias", ""},  // the game's keys are case-sensitive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AliasProblem(c.alias), c.problem) << c.alias;
        // Exactly what the server refuses to send.
        EXPECT_EQ(AliasProblem(c.alias).empty(), IsSafeProtocolText(c.alias, kMaxAlias)) << c.alias;
    }
    EXPECT_EQ(TitleProblem(std::string(100, 'a')), "");
    EXPECT_EQ(TitleProblem(std::string(101, 'a')), "is 101 bytes long, more than 100");
    EXPECT_EQ(UserNameProblem("bob#1%"), "");  // never sent to the game
    EXPECT_EQ(UserNameProblem(""), "is empty");
    EXPECT_EQ(UserNameProblem(std::string(65, 'b')), "is 65 bytes long, more than 64");
}

TEST(TextTableTest, ColumnsAlignByCharacters)
{
    CTextTable table({"RANK", "ALIAS", "SCORE"}, {true, false, true});
    table.AddRow({"1", "Zoë", "51234"});
    table.AddRow({"10", "Ёжик-Ёжик", "7"});
    std::ostringstream out;
    table.Write(out);
    EXPECT_EQ(out.str(),
              "RANK  ALIAS      SCORE\n"
              "   1  Zoë        51234\n"
              "  10  Ёжик-Ёжик      7\n");
}

TEST(TextTableTest, TheLastColumnIsNotPadded)
{
    CTextTable table({"ID", "TITLE"}, {true, false});
    table.AddRow({"1", "A long title"});
    std::ostringstream out;
    table.Write(out);
    EXPECT_EQ(out.str(), "ID  TITLE\n 1  A long title\n");
}

}  // namespace
