/*
 * Writes a log of every kind of entry used here, parses its text form and compares codes and
 * values in order, then feeds the parser malformed text that it must refuse as a whole.
 */
#include "net/GameLogReader.h"

#include <gtest/gtest.h>

#include "game/GameLog.h"

namespace {

TEST(GameLogReader, ReadsBackWhatTheLogWrites)
{
    CGameLog log(1000);
    log.AddLevelStart(2000);
    log.AddSeed(12345);
    log.AddPause(2020);
    log.AddResume(2030);
    log.AddDrop({89999, 19, 3, 47});
    log.AddDrop({0, 0, 0, 0});
    log.AddLevelEnd(2500);
    // The parser refuses a minus sign, so the log has to write -1 without one for it to read back.
    log.AddSeed(-1);
    log.AddSeed(0);

    std::vector<net::GameLogEntry> entries;
    ASSERT_TRUE(net::CGameLogReader::Parse(log.ToText().ToUtf8(), entries));

    // This must be an ASSERT, because the loop indexes entries by the log's own count.
    ASSERT_EQ(entries.size(), static_cast<size_t>(log.Count()));
    for (int32_t i = 0; i < log.Count(); ++i) {
        EXPECT_EQ(entries[i].code, log.At(i).code) << i;
        EXPECT_EQ(entries[i].value, log.At(i).value) << i;
    }
}

TEST(GameLogReader, RefusesWhatIsNotTheTextForm)
{
    const char* bad[] = {
        "",            // no entry
        "A13E8",       // no closing slash
        "A1/",         // code without value
        "A/",          // half a code
        "A1123456789/",  // nine value digits
        "a13e8/",      // lower case
        "A13E8//",     // empty entry
        "A1-5/",       // sign
        "A1 5/",       // space
        "A13E8/A6",    // cut short
    };
    // A fresh vector for each text keeps one case from affecting the next.
    for (const char* text : bad) {
        std::vector<net::GameLogEntry> entries;
        EXPECT_FALSE(net::CGameLogReader::Parse(text, entries)) << text;
    }
    std::vector<net::GameLogEntry> entries;
    EXPECT_FALSE(net::CGameLogReader::Parse(std::string(net::CGameLogReader::kMaxText + 1, 'A'), entries));
}

}  // namespace
