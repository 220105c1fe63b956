// From a game-port answer into the store and back out: the tournaments of a list answer stored
// as the synchronisation stores them, and the records of a table answer ranked into the first of
// them, then everything read back by the game's loaders. What was stored must come back as it
// was received, and a table must come back ranked, within its size, made only of what was sent.
// Input: the answer's bytes, read as both kinds of answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/Store.h"
#include "tournament/GamePort.h"
#include "tournament/ResponseText.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"

namespace {

bool SameTournament(const TournamentRecord& a, const TournamentRecord& b)
{
    return a.id == b.id && a.title == b.title && a.player == b.player && a.startDate == b.startDate &&
           a.endDate == b.endDate && a.seed == b.seed && a.maxRecords == b.maxRecords;
}

// The received tournaments stored as the synchronisation does: new ids only. The stored copy of
// each new id, in order.
std::vector<TournamentRecord> StoreList(const std::vector<TournamentRecord>& received)
{
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    std::vector<TournamentRecord> stored;
    for (const TournamentRecord& t : received) {
        if (list.FindTournament(t.id) != nullptr) continue;
        list.SaveTournament(t);
        stored.push_back(t);
    }
    return stored;
}

void CheckListReadsBack(const std::vector<TournamentRecord>& stored)
{
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    for (const TournamentRecord& t : stored) {
        const TournamentRecord* back = list.FindTournament(t.id);
        if (back == nullptr || !SameTournament(*back, t)) std::abort();
    }
}

void CheckTable(const TournamentRecord& t, const std::vector<ScoreRecord>& sent)
{
    {
        CScoreTable table;
        table.LoadScores(t);
        for (const ScoreRecord& r : sent) table.InsertScore(std::make_unique<ScoreRecord>(r));
        table.SaveScores();
    }
    CScoreTable back;
    back.LoadScores(t);
    if (back.Count() > static_cast<int32_t>(t.maxRecords) || back.Count() > static_cast<int32_t>(sent.size()))
        std::abort();
    for (int32_t i = 0; i < back.Count(); ++i) {
        const ScoreRecord& r = *back.GetScore(i);
        if (i > 0 && r.score > back.GetScore(i - 1)->score) std::abort();
        bool wasSent = false;
        for (const ScoreRecord& s : sent) wasSent = wasSent || (s.score == r.score && s.playerName == r.playerName);
        if (!wasSent) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CWString page = DecodeResponseBytes(std::string(reinterpret_cast<const char*>(data), size));
    std::string message;
    platform::OpenStore("", message);  // a fresh store in memory each time
    currentTournamentId = 0;
    std::vector<TournamentRecord> received;
    std::vector<TournamentRecord> stored;
    if (ReadTournamentList(page, 1800000000u, received) == GamePortResult::Ok) {
        stored = StoreList(received);
        CheckListReadsBack(stored);
    }
    std::vector<ScoreRecord> scores;
    if (ReadTournamentTable(page, scores) == GamePortResult::Ok) {
        // Into the first stored tournament, else the local one.
        CTournamentList list;
        const TournamentRecord* t = list.OpenCurrentTournament();
        if (!stored.empty()) t = list.FindTournament(stored.front().id);
        if (t == nullptr) std::abort();
        CheckTable(*t, scores);
    }
    platform::CloseStore();
    return 0;
}
