/*
 * Pins the text format in which the server answers: records of "#"-separated fields, each closed
 * by a "<br>" mark, followed by KEY=value% fields. Pages go through ReadRecords and FindField in
 * narrow and wide form, and both must give the same result. CRecordWriter is tested against those
 * readers: what it accepts must read back unchanged, and what would be misread it must refuse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/GamePortNames.h"
#include "net/RecordGrammar.h"

namespace {

using Records = std::vector<net::RecordFields<char>>;

// Each byte becomes one char16_t with no UTF-8 decoding. Non-ASCII bytes do not turn into their
// real characters, but the page and the expected fields are widened alike, so comparing them still
// works.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Both readers must agree on every page: the server tests one, the game uses the other.
Records ReadBoth(const std::string& page, size_t fieldCount)
{
    const Records narrow = net::ReadRecords(page, fieldCount);
    const auto wide = net::ReadRecords(Widen(page), fieldCount);
    EXPECT_EQ(wide.size(), narrow.size()) << page;
    // The size check above does not stop the test, so the loop is bounded by both results. Only
    // the narrow records are returned; the wide ones have been compared by then.
    for (size_t r = 0; r < wide.size() && r < narrow.size(); ++r) {
        std::vector<std::u16string> expected;
        for (const std::string& field : narrow[r]) expected.push_back(Widen(field));
        EXPECT_EQ(wide[r], expected) << page;
    }
    return narrow;
}

TEST(RecordGrammar, ReadsTheServersTwoKindsOfAnswer)
{
    // In "777 <br>15" the space before "<" and the "br>" after it are dropped, so the next record
    // starts at "15". The space after each "#" goes too. The STATE and ALIAS tail has no "<"
    // behind it and so never becomes a record.
    const std::string list =
        "12# Winter Cup# -# 30.000000# -1.500000# -# 777 <br>15# Speed Run# -# 7.000000# -1.500000# -# 4242 "
        "<br>STATE=OK%ALIAS=alice%";
    EXPECT_EQ(ReadBoth(list, net::kTournamentFields),
              (Records{{"12", "Winter Cup", "-", "30.000000", "-1.500000", "-", "777"},
                       {"15", "Speed Run", "-", "7.000000", "-1.500000", "-", "4242"}}));

    const std::string table = "carol# 51234# 0.500000 <br>dave# 2430# 1.250000 <br>STATE=OK%";
    EXPECT_EQ(ReadBoth(table, net::kScoreFields),
              (Records{{"carol", "51234", "0.500000"}, {"dave", "2430", "1.250000"}}));
}

TEST(RecordGrammar, FollowsTheDropRulesCharacterForCharacter)
{
    struct Case {
        const char* name;
        std::string page;
        size_t fieldCount;
        Records expected;
    };
    // In "a#Xb?<123c" the "X" goes as the separator, "?" as the character before "<" and "123" as
    // the three after it, which leaves "a", "b" and a next record starting at "c". In "#  <br>"
    // one space is the separator and the other belongs to the mark, so both fields are empty.
    const Case cases[] = {
        // The character before "<" and the three after it go, whatever they are.
        {"any dropped characters", "a#Xb?<123c#Zd?<456", 2, {{"a", "b"}, {"c", "d"}}},
        // The separator character after "#" goes even when it is a letter.
        {"separator eats one character", "a#xyz#!w <br>", 3, {{"a", "yz", "w"}}},
        // The last field is the rest of the record, "#" and all.
        {"last field keeps extra marks", "a# b# c# d <br>", 2, {{"a", "b# c# d"}}},
        {"empty fields", "#  <br>", 2, {{"", ""}}},
        {"one-field records", "x <br> <br>", 1, {{"x"}, {""}}},
        {"text after the last mark is no record", "a# b <br>a# b", 2, {{"a", "b"}}},
        {"no mark at all", "a# b", 2, {}},
        // Short tails: the drop after "<" never reaches past the page.
        {"mark at the very end", "a# b <", 2, {{"a", "b"}}},
        {"mark at the start", "<br>a# b <br>", 2, {{"a", "b"}}},
        {"record of one character before the mark", "x<br>", 1, {{""}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadBoth(c.page, c.fieldCount), c.expected) << c.name;
}

TEST(RecordGrammar, RecordsLackingASeparatorAreSkipped)
{
    struct Case {
        const char* name;
        std::string page;
    };
    // Three fields need two "#", each with a separator character behind it. In "carol# 1# <br>"
    // the last space is dropped with the mark, so the second "#" has none left. A skipped record
    // must not disturb the one after it.
    const Case cases[] = {
        {"missing '#'", "carol# 51234 0.5 <br>dave# 2430# 1.25 <br>"},
        {"no '#' at all", "carol <br>dave# 2430# 1.25 <br>"},
        {"'#' without its separator character", "carol# 1# <br>dave# 2430# 1.25 <br>"},
        {"empty record", "<br>dave# 2430# 1.25 <br>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadBoth(c.page, net::kScoreFields), (Records{{"dave", "2430", "1.25"}})) << c.name;
}

TEST(RecordGrammar, APageOfAnotherKindHasNoRecordsOrState)
{
    // The page has plenty of "<" but no "#", so no piece of it can fill seven fields.
    const std::string page = "<html><head><title>500 Internal Server Error</title></head><body>Oops</body></html>";
    EXPECT_TRUE(ReadBoth(page, net::kTournamentFields).empty());
    std::string state;
    EXPECT_FALSE(net::FindField(page, net::kStateKey, net::kFieldTerminator, state));
}

TEST(RecordGrammar, FindFieldTakesTheFirstBareKey)
{
    struct Case {
        const char* name;
        std::string page;
        const char* key;
        bool found;
        std::string value;
    };
    // The value starts one character after the first match of the key, whatever that character is,
    // and runs to the next terminator. "STATE%" has the terminator in the separator's place and
    // yields an empty value. The key is matched even inside a longer word, which is why
    // "USER_ALIAS=x%" answers for ALIAS.
    const Case cases[] = {
        {"state", "STATE=OK%", "STATE", true, "OK"},
        {"without terminator", "STATE=OK", "STATE", false, ""},
        {"terminator before the key only", "%STATE=OK", "STATE", false, ""},
        {"empty page", "", "STATE", false, ""},
        {"missing key", "ALIAS=bob%", "STATE", false, ""},
        {"after records", "a# b <br>STATE=LOGIN_FAILED%ALIAS=x%", "STATE", true, "LOGIN_FAILED"},
        {"alias", "STATE=OK%ALIAS=alice%", "ALIAS", true, "alice"},
        {"any separator character", "ALIAS:alice%", "ALIAS", true, "alice"},
        {"first occurrence wins", "STATE=A%STATE=B%", "STATE", true, "A"},
        {"bare key inside another word", "USER_ALIAS=x%ALIAS=y%", "ALIAS", true, "x"},
        {"terminator right after the key", "STATE%", "STATE", true, ""},
        {"key at the very end", "xSTATE", "STATE", false, ""},
        {"case-sensitive", "state=OK%", "STATE", false, ""},
    };
    for (const Case& c : cases) {
        // The preset text shows that a failed search leaves the output alone, while a found empty
        // value overwrites it.
        std::string narrow = "before";
        EXPECT_EQ(net::FindField(c.page, c.key, net::kFieldTerminator, narrow), c.found) << c.name;
        EXPECT_EQ(narrow, c.found ? c.value : "before") << c.name;
        std::u16string wide = u"before";
        EXPECT_EQ(net::FindField(Widen(c.page), Widen(c.key), u"%", wide), c.found) << c.name;
        EXPECT_EQ(wide, Widen(c.found ? c.value : "before")) << c.name;
    }
}

TEST(RecordGrammar, WriterOutputReadsBackFieldForField)
{
    net::CRecordWriter writer;
    EXPECT_TRUE(writer.AddField(net::kStateKey, net::kStateOk));  // fields still follow the records
    EXPECT_TRUE(writer.AddRecord({"12", "Winter Cup", "-", "30.000000", "-1.500000", "-", "777"}));
    EXPECT_TRUE(writer.AddRecord({"15", "Speed Run", "-", "7.000000", "-1.500000", "-", "4242"}));
    EXPECT_TRUE(writer.AddField(net::kAliasKey, "alice"));
    const std::string page = writer.Text();
    EXPECT_EQ(page,
              "12# Winter Cup# -# 30.000000# -1.500000# -# 777 <br>15# Speed Run# -# 7.000000# -1.500000# -# 4242 "
              "<br>STATE=OK%ALIAS=alice%");

    net::CRecordWriter odd;
    // Awkward but legal fields: " 7" keeps its leading space because the reader drops just one
    // character after "#", and ">" and "br" are harmless without a "<".
    const Records written = {{"", "", ""}, {"Zo\xc3\xab", " 7", "x y"}, {">", "br", "- -"}};
    for (const auto& record : written) EXPECT_TRUE(odd.AddRecord(record));
    EXPECT_TRUE(odd.AddField(net::kStateKey, ""));
    EXPECT_EQ(ReadBoth(odd.Text(), net::kScoreFields), written);
    std::string state = "x";
    EXPECT_TRUE(net::FindField(odd.Text(), net::kStateKey, net::kFieldTerminator, state));
    EXPECT_EQ(state, "");
}

TEST(RecordGrammar, WriterRefusesTextTheReaderWouldMisread)
{
    // "#", "<" and "%" would end a field or record early. The key names are refused anywhere in a
    // text because records come before the fields, so FindField would stop at "MY STATE" in a
    // record rather than at the real key. Lower-case "state" is fine, as the search is
    // case-sensitive.
    for (const char* bad : {"a#b", "a<b", "50%", "MY STATE", "ALIASES", "x#"}) {
        EXPECT_FALSE(net::CRecordWriter::IsWritable(bad)) << bad;
        net::CRecordWriter writer;
        EXPECT_FALSE(writer.AddRecord({"1", bad, "2"})) << bad;
        EXPECT_FALSE(writer.AddField(net::kAliasKey, bad)) << bad;
        // The record's first field "1" was valid, so an empty text shows that a refused record
        // leaves nothing behind.
        EXPECT_EQ(writer.Text(), "") << bad;
    }
    for (const char* good : {"", "Winter Cup", "a>b", "state", "Zo\xc3\xab", "br"})
        EXPECT_TRUE(net::CRecordWriter::IsWritable(good)) << good;
}

}  // namespace
