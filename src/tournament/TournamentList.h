#pragma once
// CTournamentList: the tournaments stored under one key (normally the tournaments key, the
// program key + "\Tournaments"), in the store's subkey order. Owns its records; loaded,
// changed and dropped within one operation.
//
// Each tournament lives in the subkey named by its id in decimal ("0" is the local
// tournament), holding seven values. An id stored twice gives two entries: FindTournament
// answers the first, SaveTournament updates the last. Failed reads leave defaults; failed
// writes are not reported. One thread at a time, as for CScoreTable.
#include <cstdint>

#include "core/PtrVector.h"
#include "core/WString.h"
#include "tournament/TournamentRecord.h"

class CTournamentList {
public:
    CTournamentList() = default;
    virtual ~CTournamentList();
    CTournamentList(const CTournamentList&) = delete;
    CTournamentList& operator=(const CTournamentList&) = delete;

    // The path every screen loads: the program key + "\Tournaments".
    static CWString TournamentsPath();

    // Replaces the list by the tournaments stored under `rootPath`; a missing key gives an empty
    // list.
    void LoadTournaments(const CWString& rootPath);

    // Copies `record` into the list entry with its id (appending one when there is none), sets
    // its path to root + "\" + id and writes its seven values in one store transaction. Answers
    // the list's entry (borrowed).
    TournamentRecord* SaveTournament(const TournamentRecord& record);

    // The first tournament with `id`, or null. Borrowed.
    TournamentRecord* FindTournament(uint32_t id);

    // Deletes the tournament at `index` from the store, scores and all, and from the list; an
    // index outside the list does nothing.
    void RemoveTournament(int32_t index);

    // Loads the tournaments key and answers the tournament currentTournamentId names. When it
    // names none, currentTournamentId falls back to 0 (in memory only) and the local tournament
    // is used, created with player "Player" when it does not exist. Never null; borrowed.
    TournamentRecord* OpenCurrentTournament();

    int32_t Count() const { return records_.Count(); }
    TournamentRecord* At(int32_t index) { return records_.At(index); }
    const CWString& RootPath() const { return rootPath_; }

private:
    void FreeRecords();

    CWString rootPath_;
    PtrVector<TournamentRecord*> records_;
};
