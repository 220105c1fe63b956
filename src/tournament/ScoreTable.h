#pragma once
// CScoreTable: the ranked score records of one tournament, index 0 the best, with its own copy of
// the tournament's record. Loaded from the store, changed in memory, written back and dropped
// within one operation; no table outlives the operation that loaded it. Owns its records.
//
// Ranking: a new record goes before the first record whose score is less than or equal to its
// own (unsigned), so of equal scores the newer ranks higher. Nothing re-sorts the table; a
// caller that overwrites a score in place may leave it out of order until it is read again.
//
// Store access runs on one thread at a time (the frame thread, or the synchronisation worker
// while the frame thread waits for it). Failed store reads leave defaults; failed writes are not
// reported, the table keeping its data in memory.
#include <cstdint>
#include <memory>

#include "core/PtrVector.h"
#include "tournament/ScoreRecord.h"
#include "tournament/TournamentRecord.h"

class CScoreTable {
public:
    CScoreTable() = default;
    virtual ~CScoreTable();
    CScoreTable(const CScoreTable&) = delete;
    CScoreTable& operator=(const CScoreTable&) = delete;

    // Replaces the table by the records stored under `tournament.path`, each inserted by the
    // ranking rule in the store's order; keeps a copy of `tournament`.
    void LoadScores(const TournamentRecord& tournament);

    // Takes the record and answers the index it now stands at.
    int32_t InsertScore(std::unique_ptr<ScoreRecord> record);

    // The record at `index`, or null when there is none. Borrowed from the table.
    ScoreRecord* GetScore(int32_t index);
    const ScoreRecord* GetScore(int32_t index) const;
    int32_t Count() const { return records_.Count(); }

    // Writes the first min(count, maxRecords) records to the subkeys "0", "1", ... of the
    // tournament's key, all in one store transaction; records beyond are dropped from the store
    // (this is where the table is trimmed). Stored subkeys beyond them are left as they are.
    // An online tournament's unsent own record (OwnIndex with a log) is never dropped: ranked
    // below maxRecords, it is written after them, at subkey maxRecords, until a synchronisation
    // has sent it (the tournament then goes and comes back with the server's table).
    void SaveScores();

    // The index of the first record under the tournament's player, the one a synchronisation
    // sends; -1 when there is none.
    int32_t OwnIndex() const;
    // Whether that record is a game played here and not yet sent (it carries a log).
    bool HoldsUnsentResult() const;

    // Deletes every stored score of the tournament and writes its seven values back, in one
    // transaction, so the tournament survives with its player name. The table is left empty.
    void ClearScores();

    const TournamentRecord& Tournament() const { return tournament_; }

private:
    void InsertLoaded(std::unique_ptr<ScoreRecord> record);
    void FreeRecords();

    PtrVector<ScoreRecord*> records_;
    TournamentRecord tournament_;
};
