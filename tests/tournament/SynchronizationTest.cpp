// The synchronisation in-process, against a fake server on loopback: the messages of a run and
// how long each stays, what is sent and stored, the time limit and its cancellation, and a quit
// in the middle of a run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/sys/LocalTime.h"
#include "platform/sys/ResourceDir.h"
#include "scene/SceneFixture.h"
#include "sound/SoundState.h"
#include "support/FakeGamePort.h"
#include "support/SeedScores.h"
#include "support/TempStore.h"
#include "tournament/ScoreTable.h"
#include "tournament/Synchronization.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentScreen.h"
#include "tournament/TournamentState.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TextBox.h"

namespace {
using testsupport::CFakeGamePort;
using testsupport::FakeTournament;
using Clock = std::chrono::steady_clock;

// The local time is pinned to this value for each test, so the start date of a seeded tournament
// can be set at a known distance from now.
constexpr int64_t kNow = 1790000000;

// One message of the status line. Both clocks are kept because display times are checked in
// virtual ticks, while the speed of a cancellation is checked in real time.
struct Shown {
    std::string text;
    uint32_t tick;         // virtual tick of the first frame that showed it
    Clock::time_point at;  // real time of that frame
};

// Brings up the tournament screen against a fake server and records each change of the status line
// through the app's present hook. Process-wide settings (resource directory, string 302, pinned
// time, environment, sound flags) are changed in the constructor and must be undone in the
// destructor, or they would carry over into the next test.
class SynchronizationTest : public SceneTest {
protected:
    // The previous directory and string are read in the initialiser list, before the body replaces
    // them.
    SynchronizationTest() : previousResources_(platform::ResourceDir()), previousServer_(LoadString(302))
    {
        platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
        platform::PinLocalTime(kNow);
        currentTournamentId = 0;
        soundOn = musicOn = musicPlaying = false;
        // String 302 holds the server's address, so overriding it sends the run's requests to the
        // fake server.
        SetStringOverride(302, CWString::FromUtf8(server_.Url()));
        screen_ = new CTournamentScreen;
        // The registry has the screen from here on. The fixture keeps a plain pointer and does not
        // delete it; DestroyAll in the destructor empties the registry.
        ScreenRegistry::AddScreen(screen_);
        auto* first = AddScreen(0);
        first->onEnter = [] { ScreenRegistry::SwitchTo(CTournamentScreen::kId); };
        // The first screen switches on entry, so the tournament screen needs some frames to be
        // entered. The bound keeps a switch that fails from looping forever.
        for (int i = 0; i < 4 && !screen_->entered; ++i) Frame();
        // Set after the start-up frames, so these leave nothing in the recorded messages.
        app_.onPresent = [this](uint32_t now) { Note(now); };
    }
    ~SynchronizationTest() override
    {
        // Comes first, while the server and the store still exist: members are destroyed after
        // this body has run.
        ScreenRegistry::DestroyAll();
        SetStringOverride(302, previousServer_);
        platform::UnpinLocalTime();
        platform::SetResourceDir(previousResources_);
        unsetenv("QUILLO_SYNC_TIMEOUT_MS");
        currentTournamentId = 0;
        soundOn = musicOn = true;
    }

    // Opens the dialog, fills it in and taps its Synchronize...: the whole run happens in there.
    void Synchronize(const char* user = "ann", const char* password = "pw")
    {
        Tap(105, 221);
        // A failed assertion leaves this helper and not the calling test, which goes on and fails
        // on its own checks.
        ASSERT_TRUE(screen_->dialogOpen);
        screen_->nameBox->SetText(CWString(user));
        screen_->passwordBox->SetText(CWString(password));
        // Returns when the run is over, as the run draws its own frames inside this tap. Whatever
        // a test wants to observe or trigger in between must be set in onFrame or onPresent
        // beforehand.
        Tap(125, 223);
    }
    void Tap(int x, int y)
    {
        // Press and release are queued together, so a single frame handles the whole tap.
        screen_->QueueStylusDown(x, y);
        screen_->QueueStylusUp(x, y);
        Frame();
    }
    // Each frame: the status line, when it changed.
    void Note(uint32_t now)
    {
        std::string text;
        // The status label is recognised by its z of 10001. Without one on the screen the text
        // stays empty.
        for (CVisual* e : screen_->elements)
            if (auto* label = dynamic_cast<CLabel*>(e); label && label->z == 10001) text = label->text.ToUtf8();
        // Called for each frame, also when the text is empty or unchanged, and before a new
        // message is recorded. A time taken in the hook is therefore not later than the time
        // stored for a message first seen in the same frame.
        if (onFrame) onFrame(text);
        // Compares with the last recorded message alone. A gap without text between two equal
        // messages does not split them, but a message that returns after a different one is
        // recorded again.
        if (text.empty() || (!shown_.empty() && shown_.back().text == text)) return;
        shown_.push_back({text, now, Clock::now()});
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const Shown& s : shown_) texts.push_back(s.text);
        return texts;
    }
    // Reads through a new list, so the result shows what was stored and not what the screen holds
    // in memory.
    static std::vector<uint32_t> StoredIds()
    {
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        std::vector<uint32_t> ids;
        for (int i = 0; i < list.Count(); ++i) ids.push_back(list.At(i)->id);
        return ids;
    }
    // Rows have the form "name score", in rank order. An empty result stands for a tournament that
    // is not stored as well as for one without records.
    static std::vector<std::string> StoredTable(uint32_t id)
    {
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        std::vector<std::string> rows;
        const TournamentRecord* t = list.FindTournament(id);
        if (!t) return rows;
        CScoreTable table;
        table.LoadScores(*t);
        for (int i = 0; i < table.Count(); ++i)
            rows.push_back(table.GetScore(i)->playerName.ToUtf8() + " " + std::to_string(table.GetScore(i)->score));
        return rows;
    }
    static std::string StoredAlias()
    {
        RegistryKey key;
        OpenAppKey(key);
        // The preset tells a value that was not written from one that was: a failed read leaves it
        // in place.
        CWString alias(u"(none)");
        ReadString(key, u"USER_ALIAS", alias);
        return alias.ToUtf8();
    }
    // Covers the box and its status label, which lies at 10001.
    bool MessageBoxGone()
    {
        for (CVisual* e : screen_->elements)
            if (e->z >= 10000) return false;
        return true;
    }

    TempStore store_;
    CFakeGamePort server_;
    CTournamentScreen* screen_;
    std::vector<Shown> shown_;
    std::function<void(const std::string&)> onFrame;

private:
    std::string previousResources_;
    CWString previousServer_;
};
}  // namespace

TEST_F(SynchronizationTest, AFullRunShowsEachMessageForItsTimeAndStoresWhatTheServerLists)
{
    server_.SetTournaments({{12, "Winter Cup", 30, -1.5, 777, {"carol# 51234# 0.500000", "dave# 2430# 1.250000"}},
                            {15, "Speed Run", 7, -1.5, 4242, {}}});
    Synchronize();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Connecting...", "Sending results...", "Login Passed!",
                                                    "Tournament: 12 has been sent!", "Tournament: 15 has been sent!",
                                                    "Tournaments have been received!",
                                                    "Synchronization has been done!"}));
    // Progress for a second, the end for three; a request that follows adds its own time.
    ASSERT_EQ(shown_.size(), 7u);
    // The last message has no successor to measure against, so its display time is checked
    // separately below.
    for (size_t i = 0; i + 1 < shown_.size(); ++i) {
        SCOPED_TRACE(shown_[i].text);
        EXPECT_GE(shown_[i + 1].tick - shown_[i].tick, 1000u);
    }
    EXPECT_LT(shown_[1].tick - shown_[0].tick, 1000u + 100u);  // connecting makes no traffic
    // A tick is noted after its frame's time has passed.
    const uint32_t doneShown = shown_[6].tick - CFakeApp::kFrameMs;
    // Synchronize has returned by now, so this difference is how long the last message stayed up:
    // at least three seconds and less than a tenth of a second more.
    EXPECT_GE(Now() - doneShown, 3000u);
    EXPECT_LT(Now() - doneShown, 3000u + 100u);
    // Nothing was played here, so nothing was posted for the tournaments received at login.
    EXPECT_EQ(server_.Commands(),
              (std::vector<std::string>{"getTourList", "getTourList", "getTourTable", "getTourTable"}));
    // 0 was not in the server's list and remains beside the two tournaments received.
    EXPECT_EQ(StoredIds(), (std::vector<uint32_t>{0, 12, 15}));
    EXPECT_EQ(StoredTable(12), (std::vector<std::string>{"carol 51234", "dave 2430"}));
    // The name typed in the dialog is stored when a run completes. The tests of failed and
    // interrupted runs expect "(none)" here.
    EXPECT_EQ(StoredAlias(), "ann");
    EXPECT_FALSE(screen_->dialogOpen);
    EXPECT_EQ(screen_->connection, nullptr);
    EXPECT_TRUE(MessageBoxGone());
    // The view shows the new store.
    int rows = 0;
    // Counts the elements at z 99, one for each of the three stored tournaments.
    for (CVisual* e : screen_->elements) rows += e->z == 99;
    EXPECT_EQ(rows, 3);
}

TEST_F(SynchronizationTest, APlayedResultIsSentWithItsLogAndDaysThenComesBackFromTheServer)
{
    TournamentRecord t;
    t.id = 12;
    t.title = CWString(u"Winter Cup");
    t.player = CWString(u"annie");
    // One day before the pinned time, 86400 seconds.
    t.startDate = static_cast<uint32_t>(kNow - 86400);
    // The time of 43200 seconds is half a day, which gives the "0.500000" expected in the request
    // below.
    testsupport::SeedScores(t, {{4321, "annie", 43200, "1A/2B/3C"}});
    server_.SetTournaments({{12, "Winter Cup", 30, -1, 777, {"annie# 4321# 0.500000"}}});
    Synchronize();
    const auto requests = server_.Requests();
    // Guards the index below. The first request is the tournament list that serves as login; the
    // game follows as the second.
    ASSERT_GE(requests.size(), 2u);
    const auto& sent = requests[1];
    EXPECT_EQ(sent.at("cmd"), "setTourGame");
    EXPECT_EQ(sent.at("tour"), "12");
    EXPECT_EQ(sent.at("score"), "4321");
    EXPECT_EQ(sent.at("log"), "1A/2B/3C");
    EXPECT_EQ(sent.at("time"), "0.500000");
    EXPECT_EQ(sent.at("login"), "ann");
    ASSERT_GE(shown_.size(), 4u);
    EXPECT_EQ(shown_[3].text, "Tournament: 12 has been sent!");
    // Removed after the send, back with the server's table, whose records carry no log.
    EXPECT_EQ(StoredTable(12), std::vector<std::string>{"annie 4321"});
    EXPECT_EQ(Messages().back(), "Synchronization has been done!");
}

TEST_F(SynchronizationTest, AStalledServerIsCancelledAtTheLimitAndTheDialogStays)
{
    // Must be set before the run begins, which takes its limit from the environment.
    setenv("QUILLO_SYNC_TIMEOUT_MS", "2500", 1);
    server_.StallOn("getTourList");
    // Taken before the dialog is even opened, so it lies at or slightly before the run's own limit
    // and can serve as a lower bound for the failure's tick.
    const uint32_t deadline = Now() + 2500;
    // Real time of the first frame past the limit.
    Clock::time_point limitAt{};
    // Replaces the hook set by the fixture, so it has to call Note itself or no message would be
    // recorded.
    app_.onPresent = [&](uint32_t now) {
        if (limitAt == Clock::time_point{} && !platform::TickBefore(now, deadline)) limitAt = Clock::now();
        Note(now);
    };
    Synchronize();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Connecting...", "Sending results...",
                                                    "ERROR: Can't send request!", "ERROR: TimeOUT!"}));
    ASSERT_EQ(shown_.size(), 4u);
    // From the limit to the failure: the pending request gave up at once. Measured in real time:
    // once the request has ended, frames and so virtual time run free until the failure is shown,
    // by as much as the scheduler delays the worker; a second limit running out would take 2.5 s
    // of real time, as the clock follows real time while a request is pending.
    EXPECT_GE(shown_[2].tick, deadline);
    ASSERT_NE(limitAt, Clock::time_point{});
    EXPECT_LT(shown_[2].at - limitAt, std::chrono::milliseconds(1000));
    // The failed request's message stays for three seconds before the time-out message replaces
    // it.
    EXPECT_EQ(shown_[3].tick - shown_[2].tick, 3000u);
    // After a time-out the dialog stays open with the password still in its box, whereas a
    // rejected login closes it.
    EXPECT_TRUE(screen_->dialogOpen);
    EXPECT_EQ(screen_->passwordBox->text.ToUtf8(), "pw");
    EXPECT_EQ(StoredAlias(), "(none)");
    EXPECT_TRUE(MessageBoxGone());
    EXPECT_EQ(screen_->connection, nullptr);
}

TEST_F(SynchronizationTest, TheCancellationTakesMomentsInRealTime)
{
    setenv("QUILLO_SYNC_TIMEOUT_MS", "3000", 1);
    server_.StallOn("getTourList");
    // A default time point stands for "not yet reached"; the hook fills it in once.
    Clock::time_point limit{};
    bool stalled = false;
    const uint32_t deadline = Now() + 3000;
    onFrame = [&](const std::string&) {
        // The frame that reaches the limit may close the connection before it is presented, so
        // the stall is whatever an earlier frame saw, not the server's state in this one.
        stalled = stalled || server_.Stalling();
        // Requires the stall as well as the deadline, so the measurement cannot begin before the
        // request has reached the server.
        if (limit == Clock::time_point{} && stalled && !platform::TickBefore(Now(), deadline))
            limit = Clock::now();
    };
    Synchronize();
    ASSERT_TRUE(stalled) << "the request never reached the stalled handler";
    ASSERT_GE(shown_.size(), 3u);
    ASSERT_EQ(shown_[2].text, "ERROR: Can't send request!");
    ASSERT_NE(limit, Clock::time_point{});
    const double ms = std::chrono::duration<double, std::milli>(shown_[2].at - limit).count();
    // Adds the measured time to the test's entry in the gtest report.
    RecordProperty("cancel_ms", std::to_string(ms));
    std::printf("cancellation: %.1f ms from the time limit to the message\n", ms);
    // Lower than the 3000 ms limit, so a cancellation that waited for a second limit to run out
    // would fail here.
    EXPECT_LT(ms, 2000.0);
}

TEST_F(SynchronizationTest, AQuitDuringARequestEndsTheRunAtOnceStoringNothing)
{
    server_.SetTournaments({{12, "Winter Cup", 30, -1.5, 777, {}}});
    // The list is answered and the table request is held, so the quit falls between receiving the
    // tournaments and storing them.
    server_.StallOn("getTourTable");
    Clock::time_point quitAt{};
    onFrame = [&](const std::string&) {
        // The hook runs in each frame while the server stalls. The check on quitRequests keeps it
        // to one quit and keeps quitAt at the moment of the first.
        if (server_.Stalling() && app_.quitRequests == 0) {
            quitAt = Clock::now();
            app_.RequestQuit();
        }
    };
    Synchronize();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - quitAt).count();
    EXPECT_LT(ms, 2000.0);
    // The run adds neither an error nor the closing message after the quit.
    EXPECT_EQ(Messages().back(), "Tournaments have been received!");
    EXPECT_EQ(StoredAlias(), "(none)");
    EXPECT_EQ(StoredTable(12), std::vector<std::string>{});
    EXPECT_TRUE(MessageBoxGone());
}

TEST_F(SynchronizationTest, TimeLimitComesFromTheEnvironmentWhenItIsAPositiveNumber)
{
    struct Case {
        const char* value;
        uint32_t ms;
    };
    // Zero, negative numbers, trailing letters, an empty value and a number above 4294967295, the
    // 32-bit maximum, fall back to 120000 ms, which is two minutes.
    for (const Case& c : {Case{"2500", 2500}, Case{"0", 120000}, Case{"-5", 120000}, Case{"12abc", 120000},
                          Case{"", 120000}, Case{"99999999999", 120000}}) {
        setenv("QUILLO_SYNC_TIMEOUT_MS", c.value, 1);
        EXPECT_EQ(CSynchronization::TimeLimit(), c.ms) << c.value;
    }
    // A variable that is not set is a different state from the empty one tried above, so it has
    // its own check.
    unsetenv("QUILLO_SYNC_TIMEOUT_MS");
    EXPECT_EQ(CSynchronization::TimeLimit(), 120000u);
}

TEST_F(SynchronizationTest, EnterOnARealKeyboardStartsTheRunAsTheDialogsButtonDoes)
{
    Tap(105, 221);
    screen_->nameBox->SetText(CWString(u"ann"));
    // The fake server refuses this password, so the run ends at its first answer and the messages
    // stay short.
    screen_->passwordBox->SetText(CWString(u"wrong"));
    screen_->QueueTypedKey(InputEvent::kKeyEnter);
    // As with the button, this one frame contains the complete run.
    Frame();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Connecting...", "Sending results...", "ERROR: Login FAILED!"}));
    EXPECT_FALSE(screen_->dialogOpen);
    // Closing the dialog must also release the on-screen keyboard, or it would remain current
    // without a box to type in.
    EXPECT_EQ(CKeyboard::Current(), nullptr);
}

TEST_F(SynchronizationTest, EachAnswerToASentGameHasItsMessageAndOnlyTheDealtWithGo)
{
    struct Case {
        const char* state;
        const char* message;
        // True where the answer settles the game for good: the tournament leaves the store and the
        // remaining steps follow. Otherwise the message ends the run and the tournament stays
        // stored.
        bool removed;  // and the run goes on to its end
    };
    const Case cases[] = {
        {"EXPIRED", "ERROR: Tournament: 12 is EXPIRED!", true},
        {"GAME_INVALID", "ERROR: Tournament: 12 is INVALID!", true},
        {"TOUR_UNAVAILABLE", "ERROR: Tournament: 12 is UNAVAILABLE!", true},
        {"GAME_UNAVAILABLE", "ERROR: Tournament: 12 is UNAVAILABLE!", true},
        {"LOGIN_FAILED", "ERROR: Login FAILED!", false},
        {"USER_LOCKED", "ERROR: User is LOCKED!", false},
        {"USER_NO_ALIAS", "ERROR: Can't send request!", false},
        {"SOMETHING_ELSE", "ERROR: Can't send request!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TournamentRecord t;
        t.id = 12;
        t.player = CWString(u"annie");
        // Seeded anew for each case, since a case with removed set takes the tournament out of the
        // store.
        testsupport::SeedScores(t, {{100, "annie", 60, "1A"}});
        FakeTournament gone{12, "Winter Cup", 30, -1.5, 777, {}};
        // A listed tournament would be received again in the same run and hide its removal from
        // the store.
        gone.listed = false;
        gone.gameState = c.state;
        server_.SetTournaments({gone});
        // The cases share one fixture, so the messages of the previous case must be dropped before
        // the comparison.
        shown_.clear();
        Synchronize();
        const std::vector<std::string> tail =
            c.removed ? std::vector<std::string>{c.message, "Tournaments have been received!",
                                                 "Synchronization has been done!"}
                      : std::vector<std::string>{c.message};
        // "Login Passed!" is expected even for LOGIN_FAILED, because that state is the answer to
        // the game sent after the list was accepted.
        std::vector<std::string> expected = {"Connecting...", "Sending results...", "Login Passed!"};
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(Messages(), expected);
        const std::vector<uint32_t> ids = c.removed ? std::vector<uint32_t>{0} : std::vector<uint32_t>{0, 12};
        EXPECT_EQ(StoredIds(), ids);
        EXPECT_FALSE(screen_->dialogOpen);
    }
}

TEST_F(SynchronizationTest, AFailedTableIsSaidAndTheOthersAreStillFetchedButTheRunIsNotDone)
{
    FakeTournament broken{12, "Winter Cup", 30, -1.5, 777, {}};
    // Affects the table request alone: the list still names tournament 12, so the run gets as far
    // as fetching the tables.
    broken.tableState = "USER_LOCKED";
    server_.SetTournaments({broken, {15, "Speed Run", 7, -1.5, 4242, {"erin# 10# 0.100000"}}});
    Synchronize();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Connecting...", "Sending results...", "Login Passed!",
                                                    "Tournament: 12 has been sent!", "Tournament: 15 has been sent!",
                                                    "Tournaments have been received!", "ERROR: User is LOCKED!"}));
    const auto requests = server_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().at("cmd"), "getTourTable");
    // Tournament 12 fails first, so a last request for 15 shows that the run went on after the
    // error.
    EXPECT_EQ(requests.back().at("tour"), "15");
    // One failed table is enough to keep the run from counting as done, so the name is not stored
    // although the other table was fetched.
    EXPECT_EQ(StoredAlias(), "(none)");
    EXPECT_FALSE(screen_->dialogOpen);
}
