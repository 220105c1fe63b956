/*
 * Answers form posts to one page from state a test scripts beforehand. A post is parsed and
 * recorded, held back if its command is the stalled one, then checked for the login and answered
 * from the tournaments or the fixed pages. Handlers run on the server's threads while the test
 * calls the setters and readers, so mutex_ guards the state they share.
 */
#include "support/FakeGamePort.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace testsupport {
namespace {
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes form encoding: "%41+b" gives "A b". A '%' without two hex digits after it stays as it is,
// so "5%" comes out unchanged.
std::string Decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits at '&' and '=' before decoding, so an encoded separator stays inside its value:
// "a=1&b&c=x%3Dy" gives a "1", b an empty value and c "x=y". A repeated name keeps its last value.
CFakeGamePort::Form ParseForm(const std::string& body)
{
    CFakeGamePort::Form form;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        if (!pair.empty()) form[Decode(pair.substr(0, eq))] = eq == std::string::npos ? "" : Decode(pair.substr(eq + 1));
        // After the last pair start becomes size() + 1, which ends the loop.
        start = end + 1;
    }
    return form;
}

std::string Days(double days)
{
    char text[32];
    std::snprintf(text, sizeof text, "%f", days);
    return text;
}
}  // namespace

CFakeGamePort::CFakeGamePort()
{
    server_.Http().Post("/kevor/kvGamePort.jsp", [this](const httplib::Request& req, httplib::Response& res) {
        const Form form = ParseForm(req.body);
        std::string command;
        int stall = 0;
        {
            // Recorded before any stall, so a test can see the request while its answer is still
            // held back.
            std::lock_guard lock(mutex_);
            requests_.push_back(form);
            command = form.count("cmd") ? form.at("cmd") : "";
            if (command == stalledCommand_) {
                stall = stallSeconds_;
                ++stalling_;
            }
        }
        // The wait runs without mutex_, so the test can still call Stalling(), Requests() and the
        // setters meanwhile.
        if (stall > 0) {
            server_.Stall(std::chrono::seconds(stall));
            std::lock_guard lock(mutex_);
            --stalling_;
        }
        // Locked again only now: the answer reflects the state after the stall, including what the
        // test changed during it.
        std::lock_guard lock(mutex_);
        res.set_content(Answer(form), "text/html");
    });
    server_.Start();
}

// server_ is declared first and so destroyed last. Without this stop a handler could still run
// when mutex_ and the scripted state are already gone.
CFakeGamePort::~CFakeGamePort() { server_.Stop(); }

void CFakeGamePort::SetUser(const std::string& user, const std::string& password, const std::string& alias)
{
    std::lock_guard lock(mutex_);
    user_ = user;
    password_ = password;
    alias_ = alias;
}

void CFakeGamePort::SetTournaments(std::vector<FakeTournament> tournaments)
{
    std::lock_guard lock(mutex_);
    tournaments_ = std::move(tournaments);
}

void CFakeGamePort::SetListStates(std::vector<std::string> states)
{
    std::lock_guard lock(mutex_);
    listStates_ = std::move(states);
}

void CFakeGamePort::StallOn(const std::string& command, int seconds)
{
    std::lock_guard lock(mutex_);
    stalledCommand_ = command;
    stallSeconds_ = seconds;
}

void CFakeGamePort::AnswerGarbage()
{
    std::lock_guard lock(mutex_);
    garbage_ = true;
}

std::vector<CFakeGamePort::Form> CFakeGamePort::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> CFakeGamePort::Commands() const
{
    std::vector<std::string> commands;
    // Requests() takes the lock and returns a copy. Locking here as well would deadlock, as
    // std::mutex is not recursive.
    for (const Form& form : Requests()) commands.push_back(form.count("cmd") ? form.at("cmd") : "");
    return commands;
}

bool CFakeGamePort::Stalling() const
{
    std::lock_guard lock(mutex_);
    return stalling_ > 0;
}

// Answers, under the lock

std::string CFakeGamePort::Answer(const Form& form)
{
    if (garbage_) return "<html><body><h1>500 Internal Server Error</h1></body></html>";
    const auto field = [&](const char* name) { return form.count(name) ? form.at(name) : std::string(); };
    if (field("login") != user_ || field("pass") != password_) return "STATE=LOGIN_FAILED%";
    const std::string command = field("cmd");
    if (command == "getTourList") return TournamentList();
    // The leading "0" lets stoul accept an absent field: "" becomes 0, and "17" is read as "017",
    // still 17 in base ten.
    const uint32_t id = static_cast<uint32_t>(std::stoul("0" + field("tour")));
    if (command == "setTourGame") {
        const FakeTournament* t = Find(id);
        return "STATE=" + (t ? t->gameState : std::string("TOUR_UNAVAILABLE")) + "%";
    }
    if (command == "getTourTable") return Table(id);
    return "STATE=UNKNOWN_COMMAND%";
}

void CFakeGamePort::SetListPage(std::string page)
{
    std::lock_guard<std::mutex> lock(mutex_);
    listPage_ = std::move(page);
}

std::string CFakeGamePort::TournamentList()
{
    // A fixed page bypasses the list states and does not advance listAnswers_.
    if (!listPage_.empty()) return listPage_;
    // With the states {"BUSY", "OK"} the first answer is BUSY and the later ones are OK, since the
    // index stops at the last entry.
    const std::string state = listStates_[std::min(listAnswers_, listStates_.size() - 1)];
    ++listAnswers_;
    if (state != "OK") return "STATE=" + state + "%";
    std::string page;
    // Tournament 7 "Cup" with seed 3 and default times gives "7# Cup# -# 30.000000# -1.500000# -#
    // 3 <br>".
    for (const FakeTournament& t : tournaments_)
        if (t.listed)
            page += std::to_string(t.id) + "# " + t.title + "# -# " + Days(t.days) + "# " + Days(t.startDays) +
                    "# -# " + std::to_string(t.seed) + " <br>";
    return page + "STATE=OK%ALIAS=" + alias_ + "%";
}

std::string CFakeGamePort::Table(uint32_t id) const
{
    const FakeTournament* t = Find(id);
    if (!t) return "STATE=TOUR_UNAVAILABLE%";
    if (t->tableState != "OK") return "STATE=" + t->tableState + "%";
    std::string page;
    for (const std::string& row : t->table) page += row + " <br>";
    return page + "STATE=OK%";
}

const FakeTournament* CFakeGamePort::Find(uint32_t id) const
{
    // The pointer leads into tournaments_, so it holds only while the caller keeps mutex_. With
    // duplicate ids the first one wins.
    for (const FakeTournament& t : tournaments_)
        if (t.id == id) return &t;
    return nullptr;
}

}  // namespace testsupport
