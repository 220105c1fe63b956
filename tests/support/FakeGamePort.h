#pragma once
// A fake tournament server for the synchronisation's tests: the game-port page on a loopback
// server in the test process, answering the three commands from a small scripted state. It
// keeps every request it was sent (the decoded form fields), and can stall a command or answer
// a page that is not the protocol's.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackHttpServer.h"

namespace testsupport {

struct FakeTournament {
    uint32_t id = 0;
    std::string title;
    double days = 30;         // duration
    double startDays = -1.5;  // start offset from now
    uint32_t seed = 0;
    std::vector<std::string> table;  // "name# score# days" records
    std::string gameState = "OK";    // the answer to a sent game
    std::string tableState = "OK";   // the STATE of its table's answer
    bool listed = true;              // in the getTourList answer; the others answer the rest
};

class CFakeGamePort {
public:
    using Form = std::map<std::string, std::string>;

    // Serves at once; user "ann" with password "pw" and alias "annie", no tournaments.
    CFakeGamePort();
    ~CFakeGamePort();

    std::string Url() const { return server_.Url("kevor/kvGamePort.jsp"); }

    void SetUser(const std::string& user, const std::string& password, const std::string& alias);
    void SetTournaments(std::vector<FakeTournament> tournaments);
    // STATE of the successive getTourList answers to the right user; the last one repeats.
    void SetListStates(std::vector<std::string> states);
    // Every answer to this command waits (at most `seconds`, or until the server stops).
    void StallOn(const std::string& command, int seconds = 30);
    // Every answer is an error page without STATE.
    void AnswerGarbage();
    // getTourList answers with this page as it is (the tournaments still answer the rest).
    void SetListPage(std::string page);

    std::vector<Form> Requests() const;
    // The commands received, in order ("getTourList", ...).
    std::vector<std::string> Commands() const;
    // Whether a stalled handler is waiting now.
    bool Stalling() const;

private:
    std::string Answer(const Form& form);
    std::string TournamentList();
    std::string Table(uint32_t id) const;
    const FakeTournament* Find(uint32_t id) const;

    CLoopbackHttpServer server_;
    mutable std::mutex mutex_;
    std::string user_ = "ann", password_ = "pw", alias_ = "annie";
    std::vector<FakeTournament> tournaments_;
    std::vector<std::string> listStates_ = {"OK"};
    size_t listAnswers_ = 0;
    std::string stalledCommand_;
    int stallSeconds_ = 0;
    int stalling_ = 0;
    bool garbage_ = false;
    std::string listPage_;
    std::vector<Form> requests_;
};

}  // namespace testsupport
