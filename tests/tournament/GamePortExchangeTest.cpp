#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/FormCodec.h"
#include "net/GamePortNames.h"
#include "tournament/HttpConnection.h"
#include "tournament/RecordKeys.h"
#include "platform/sys/LocalTime.h"
#include "support/LoopbackHttpServer.h"
#include "support/PinnedLocalTime.h"
#include "support/RawTcpServer.h"
#include "support/TempStore.h"
#include "tournament/GamePort.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int64_t kEpoch = 1800000000;
const std::string kPage = std::string("/") + net::kGamePortPath;

CWString Text(const std::string& utf8) { return CWString::FromUtf8(utf8); }

// Stands in for the synchronisation's time-out: closes the connection from its own thread when
// the request has not returned by `limit`.
class Watchdog {
public:
    Watchdog(CHttpConnection& connection, milliseconds limit)
        : thread_([this, &connection, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) {
                  fired_ = true;
                  connection.Close();
              }
          })
    {
    }
    ~Watchdog() { Finish(); }
    // Called when the request returned; answers whether the watchdog had to close it.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

class GamePortExchange : public testing::Test {
protected:
    void SetUp() override
    {
        server_.Http().Post(kPage, [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++requests_;
            decoded_ = net::DecodeForm(request.body, fields_);
            response.set_content(answer_, "text/html");
        });
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(ConnectGamePort(connection_, Text(server_.Url(net::kGamePortPath))));
    }

    void Answer(const std::string& page)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = page;
    }
    std::string Field(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [key, value] : fields_)
            if (key == name) return value;
        return "<missing>";
    }
    int Requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    static TournamentRecord StoreTournament(uint32_t id, const char* title, const char* player)
    {
        TournamentRecord t;
        t.id = id;
        t.title = Text(title);
        t.player = Text(player);
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        return *list.SaveTournament(t);
    }
    static void StoreScore(const TournamentRecord& t, const char* name, uint32_t score, const char* log)
    {
        CScoreTable table;
        table.LoadScores(t);
        auto record = std::make_unique<ScoreRecord>();
        record->playerName = Text(name);
        record->score = score;
        record->date = 43200;
        record->log = Text(log);
        table.InsertScore(std::move(record));
        table.SaveScores();
    }
    // "name score" per stored record, best first.
    static std::vector<std::string> StoredTable(const TournamentRecord& t)
    {
        CScoreTable table;
        table.LoadScores(t);
        std::vector<std::string> rows;
        for (int32_t i = 0; i < table.Count(); ++i)
            rows.push_back(table.GetScore(i)->playerName.ToUtf8() + " " + std::to_string(table.GetScore(i)->score) +
                           " " + std::to_string(table.GetScore(i)->date) + " " + table.GetScore(i)->log.ToUtf8());
        return rows;
    }

    TempStore store_;
    PinnedLocalTime time_{kEpoch};
    CLoopbackHttpServer server_;
    CHttpConnection connection_;
    const CWString prefix_ = MakeCredentialsPrefix(Text("Zo\xc3\xab"), Text("p&ss=w%rd+1"));

    std::mutex mutex_;
    std::string answer_;
    net::FormFields fields_;
    bool decoded_ = false;
    int requests_ = 0;
};

TEST_F(GamePortExchange, ListArrivesDecodableAndOnlyNewTournamentsAreStored)
{
    StoreTournament(15, "Old Title", "bob");
    Answer("12# Winter Cup# -# 30.000000# -1.500000# -# 777 <br>15# Speed Run# -# 7.000000# -1.500000# -# 4242 "
           "<br>12# Winter Cup Again# -# 1# 0# -# 1 <br>STATE=OK%ALIAS=alice%");
    const uint32_t now = platform::LocalNow();
    EXPECT_EQ(RequestTournamentList(connection_, prefix_), GamePortResult::Ok);

    EXPECT_TRUE(decoded_);
    EXPECT_EQ(Field("login"), "Zo\xc3\xab");
    EXPECT_EQ(Field("pass"), "p&ss=w%rd+1");
    EXPECT_EQ(Field("cmd"), "getTourList");
    EXPECT_EQ(Field("productid"), "16");

    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    ASSERT_EQ(list.Count(), 2);
    const TournamentRecord* old = list.FindTournament(15);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->title.ToUtf8(), "Old Title");
    EXPECT_EQ(old->player.ToUtf8(), "bob");
    const TournamentRecord* winter = list.FindTournament(12);
    ASSERT_NE(winter, nullptr);
    EXPECT_EQ(winter->title.ToUtf8(), "Winter Cup");  // the repeated id in the same answer is ignored too
    EXPECT_EQ(winter->player.ToUtf8(), "alice");
    EXPECT_EQ(winter->startDate, now - 129600);
    EXPECT_EQ(winter->endDate, now - 129600 + 30 * 86400);
    EXPECT_EQ(winter->seed, 777u);
    EXPECT_EQ(winter->maxRecords, 10u);
}

TEST_F(GamePortExchange, AListOfMoreThanTwoHundredStoresTheFirstTwoHundredAndSaysSoOnce)
{
    struct Case {
        uint32_t listed;
        int stored;
        bool said;
    };
    for (const Case& c : {Case{200, 200, false}, Case{201, 200, true}, Case{3000, 200, true}}) {
        SCOPED_TRACE(c.listed);
        DeleteKeyTree(KeyAt(CTournamentList::TournamentsPath()));
        std::string page;
        for (uint32_t id = 1; id <= c.listed; ++id) page += std::to_string(id) + "# T# -# 30# -1# -# 7 <br>";
        Answer(page + "STATE=OK%ALIAS=alice%");
        testing::internal::CaptureStderr();
        EXPECT_EQ(RequestTournamentList(connection_, prefix_), GamePortResult::Ok);
        const std::string said = testing::internal::GetCapturedStderr();
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        ASSERT_EQ(list.Count(), c.stored);
        EXPECT_EQ(list.At(0)->id, 1u);
        EXPECT_EQ(list.At(c.stored - 1)->id, 200u);
        if (c.said) {
            EXPECT_EQ(said, "quillo: the server listed " + std::to_string(c.listed) +
                                " tournaments; only the first 200 are taken\n");
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST_F(GamePortExchange, RefusedListsStoreNothing)
{
    const std::string records = "12# Winter Cup# -# 30.000000# -1.500000# -# 777 <br>";
    for (const char* fields : {"STATE=LOGIN_FAILED%ALIAS=alice%", "STATE=USER_NO_ALIAS%", "STATE=OK%", "ALIAS=a%"}) {
        Answer(records + fields);
        (void)RequestTournamentList(connection_, prefix_);
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        EXPECT_EQ(list.Count(), 0) << fields;
    }
}

TEST_F(GamePortExchange, GameSendsTheRecordOfTheTournamentsPlayer)
{
    const TournamentRecord t = StoreTournament(12, "Winter Cup", "Zo\xc3\xab");
    StoreScore(t, "carol", 51234, "");
    StoreScore(t, "Zo\xc3\xab", 900, "A10/A61F/A52A30/");
    const auto before = StoredTable(t);
    Answer("STATE=EXPIRED%");
    EXPECT_EQ(SendTournamentGame(connection_, prefix_, t), GamePortResult::Expired);
    EXPECT_EQ(Field("cmd"), "setTourGame");
    EXPECT_EQ(Field("tour"), "12");
    EXPECT_EQ(Field("score"), "900");
    EXPECT_EQ(Field("log"), "A10/A61F/A52A30/");
    EXPECT_EQ(Field("time"), "0.500000");
    EXPECT_EQ(Field("productid"), "16");
    EXPECT_EQ(Field("pass"), "p&ss=w%rd+1");
    EXPECT_EQ(StoredTable(t), before);
}

TEST_F(GamePortExchange, NothingToSendIsOkWithoutTraffic)
{
    const TournamentRecord never = StoreTournament(12, "Winter Cup", "nobody");
    StoreScore(never, "carol", 51234, "A10/");
    const TournamentRecord noLog = StoreTournament(13, "Spring Cup", "carol");
    StoreScore(noLog, "carol", 7, "");
    Answer("STATE=GAME_INVALID%");
    EXPECT_EQ(SendTournamentGame(connection_, prefix_, never), GamePortResult::Ok);
    EXPECT_EQ(SendTournamentGame(connection_, prefix_, noLog), GamePortResult::Ok);
    EXPECT_EQ(Requests(), 0);
}

TEST_F(GamePortExchange, ReceivedTableRanksAmongTheStoredRecords)
{
    const TournamentRecord t = StoreTournament(12, "Winter Cup", "alice");
    StoreScore(t, "alice", 2430, "A10/");
    Answer("carol# 51234# 0.500000 <br>dave# 2430# 1.5 <br>eve# 12 0 <br>STATE=OK%");
    EXPECT_EQ(RequestTournamentTable(connection_, prefix_, t), GamePortResult::Ok);
    EXPECT_EQ(Field("cmd"), "getTourTable");
    EXPECT_EQ(Field("tour"), "12");
    // dave's equal score is the newer and ranks above alice's; eve's broken record is skipped.
    const std::vector<std::string> expected = {"carol 51234 43200 ", "dave 2430 129600 ", "alice 2430 43200 A10/"};
    EXPECT_EQ(StoredTable(t), expected);

    Answer("STATE=OK%");
    EXPECT_EQ(RequestTournamentTable(connection_, prefix_, t), GamePortResult::Ok);
    EXPECT_EQ(StoredTable(t), expected);
    Answer("carol# 99999# 0 <br>STATE=USER_LOCKED%");
    EXPECT_EQ(RequestTournamentTable(connection_, prefix_, t), GamePortResult::UserLocked);
    EXPECT_EQ(StoredTable(t), expected);
}

// Hostile servers: every request fails, on its own or when the time-out closes it, and nothing
// it sent is stored.
TEST(GamePortHostile, EveryCaseEndsInFailedWithNothingStored)
{
    TempStore store;
    PinnedLocalTime time(kEpoch);
    const TournamentRecord t = [] {
        TournamentRecord r;
        r.id = 12;
        r.title = CWString(u"Winter Cup");
        r.player = CWString(u"alice");
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        return *list.SaveTournament(r);
    }();

    // A valid answer leads every page a hostile server sends: none of it may be taken.
    const std::string valid = "7# Trap# -# 1# -1# -# 1 <br>STATE=OK%ALIAS=mallory%";
    CLoopbackHttpServer http;
    auto stallAndAnswer = [&](const httplib::Request&, httplib::Response& response) {
        http.Stall(milliseconds(20000));
        response.set_content(valid, "text/html");
    };
    http.Http().Post("/stall-headers", stallAndAnswer);
    http.Http().Post("/stall-body", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(valid.size() + 100, "text/html",
                                      [&](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset == 0) return sink.write(valid.data(), valid.size());
                                          http.Stall(milliseconds(20000));
                                          return false;
                                      });
    });
    http.Http().Post("/trickle", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(valid.size() + 100, "text/html",
                                      [&](size_t offset, size_t, httplib::DataSink& sink) {
                                          if (offset > 0 && !http.Stall(milliseconds(50))) return false;
                                          return sink.write(valid.data() + (offset % valid.size()), 1);
                                      });
    });
    http.Http().Post("/flood", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("text/html", [&](size_t offset, httplib::DataSink& sink) {
            if (offset > 16 * CHttpConnection::kMaxResponseBytes) return false;
            std::string block = offset == 0 ? valid : std::string();
            block.resize(65536, 'f');
            return sink.write(block.data(), block.size());
        });
    });
    http.Http().Post("/redirect", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/redirect");
    });
    http.Http().Post("/error", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("<html><body>500 Internal Server Error</body></html>", "text/html");
    });
    ASSERT_TRUE(http.Start());

    CRawTcpServer garbage;
    ASSERT_TRUE(garbage.Start([&](int socket) {
        CRawTcpServer::ReadRequest(socket);
        const std::string page = "QUILLO/9 7 what\r\n\r\n" + valid;
        CRawTcpServer::SendAll(socket, page.data(), page.size());
    }));
    CRawTcpServer closer;
    ASSERT_TRUE(closer.Start([](int socket) { CRawTcpServer::ReadRequest(socket); }));
    int nobodyPort = 0;
    {
        CLoopbackHttpServer gone;
        nobodyPort = gone.Port();
        ASSERT_TRUE(gone.Start());
    }

    const std::string loopback = "http://127.0.0.1:";
    struct Case {
        const char* name;
        std::string url;
        bool stalls;         // ends only when the time-out closes it
        const char* reason;  // part of the stderr line; null: curl's own words
    };
    const Case cases[] = {
        {"stall before headers", http.Url("stall-headers"), true, "cancelled"},
        {"stall mid-body", http.Url("stall-body"), true, "cancelled"},
        {"trickle", http.Url("trickle"), true, "cancelled"},
        {"flood past 1 MiB", http.Url("flood"), false, "larger than 1 MiB"},
        {"garbage", loopback + std::to_string(garbage.Port()) + "/", false, nullptr},
        {"closed connection", loopback + std::to_string(closer.Port()) + "/", false, nullptr},
        {"redirect loop", http.Url("redirect"), false, "HTTP status 302"},
        {"500 page", http.Url("error"), false, "HTTP status 500"},
        {"nobody listening", loopback + std::to_string(nobodyPort) + "/", false, "onnect"},
    };
    const milliseconds timeout(300);
    for (const Case& c : cases) {
        using Request = std::function<GamePortResult(CHttpConnection&)>;
        const CWString prefix(u"login=a&pass=Sekr3t");
        const std::pair<const char*, Request> requests[] = {
            {"getTourList", [&](CHttpConnection& connection) { return RequestTournamentList(connection, prefix); }},
            {"getTourTable",
             [&](CHttpConnection& connection) { return RequestTournamentTable(connection, prefix, t); }},
        };
        for (const auto& [command, request] : requests) {
            CHttpConnection connection;
            ASSERT_TRUE(ConnectGamePort(connection, Text(c.url))) << c.name;
            const auto start = Clock::now();
            Watchdog watchdog(connection, c.stalls ? timeout : milliseconds(10000));
            testing::internal::CaptureStderr();
            const GamePortResult result = request(connection);
            const std::string said = testing::internal::GetCapturedStderr();
            const bool closedByTimeout = watchdog.Finish();
            const auto elapsed = Clock::now() - start;
            // One line with the reason, and nothing of the form or the answer.
            const std::string lead = std::string("quillo: tournament request ") + command + " failed: ";
            EXPECT_EQ(said.rfind(lead, 0), 0u) << c.name << ": " << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
            EXPECT_GT(said.size(), lead.size() + 1) << c.name;
            if (c.reason) {
                EXPECT_NE(said.find(c.reason), std::string::npos) << c.name << ": " << said;
            }
            for (const char* secret : {"Sekr3t", "Trap", "mallory", "Internal Server Error"})
                EXPECT_EQ(said.find(secret), std::string::npos) << c.name << ": " << said;
            EXPECT_EQ(result, GamePortResult::Failed) << c.name;
            EXPECT_EQ(closedByTimeout, c.stalls) << c.name;
            EXPECT_LT(elapsed, (c.stalls ? timeout : milliseconds(0)) + milliseconds(2000)) << c.name;
        }
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        EXPECT_EQ(list.Count(), 1) << c.name;
        CScoreTable table;
        table.LoadScores(t);
        EXPECT_EQ(table.Count(), 0) << c.name;
    }
}

}  // namespace
