/*
 * Keeps the stored tournaments in memory: loading reads one record from each subkey under a root
 * path, and saving and removing change a record together with its key. The list owns its records,
 * so a pointer it hands out dies when the list is loaded again, when that record is removed or
 * when the list is destroyed. OpenCurrentTournament serves callers that just need a tournament to
 * work with.
 */
#include "tournament/TournamentList.h"

#include <cassert>

#include "core/RegistryStore.h"
#include "platform/store/StoreTransaction.h"
#include "tournament/RecordKeys.h"
#include "tournament/TournamentState.h"

namespace {

// These names are the stored format: under a changed name, values already written would no longer
// be found.
const char16_t* const kPlayer = u"TOURNAMENT_PLAYER";
const char16_t* const kTitle = u"TOURNAMENT_TITLE";
const char16_t* const kStartDate = u"TOURNAMENT_START_DATE";
const char16_t* const kEndDate = u"TOURNAMENT_END_DATE";
const char16_t* const kId = u"TOURNAMENT_ID";
const char16_t* const kSeed = u"TOURNAMENT_SEED";
const char16_t* const kMaxRecords = u"TOURNAMENT_MAX_RECORDS";

// The caller takes over the new record. Its path is kept so that RemoveTournament can find the key
// later.
TournamentRecord* ReadTournament(const CWString& path)
{
    const RegistryKey key = KeyAt(path);
    auto* record = new TournamentRecord;
    ReadString(key, kPlayer, record->player);
    ReadString(key, kTitle, record->title);
    ReadDword(key, kStartDate, record->startDate);
    ReadDword(key, kEndDate, record->endDate);
    ReadDword(key, kId, record->id);
    ReadDword(key, kSeed, record->seed);
    ReadDword(key, kMaxRecords, record->maxRecords);
    record->path = path;
    return record;
}

void WriteTournament(const TournamentRecord& record)
{
    const RegistryKey key = KeyAt(record.path);
    WriteString(key, kPlayer, record.player);
    WriteString(key, kTitle, record.title);
    WriteDword(key, kStartDate, record.startDate);
    WriteDword(key, kEndDate, record.endDate);
    WriteDword(key, kId, record.id);
    WriteDword(key, kSeed, record.seed);
    WriteDword(key, kMaxRecords, record.maxRecords);
}

}  // namespace

CTournamentList::~CTournamentList() { FreeRecords(); }

void CTournamentList::FreeRecords()
{
    // Deleting leaves dangling pointers in the vector, so its slots are emptied right after.
    for (TournamentRecord* record : records_) delete record;
    while (records_.Count() > 0) records_.RemoveAt(records_.Count() - 1);
}

CWString CTournamentList::TournamentsPath()
{
    RegistryKey app;
    OpenAppKey(app);
    return ChildPath(app.path, CWString(u"Tournaments"));
}

void CTournamentList::LoadTournaments(const CWString& rootPath)
{
    FreeRecords();
    rootPath_ = rootPath;
    const RegistryKey root = KeyAt(rootPath_);
    // One read transaction for the whole list instead of one per value: a screen loads it on
    // every build, and the store would otherwise take and drop its lock eight times a record.
    platform::StoreTransaction reading;
    CWString subkey;
    for (int32_t index = 0; EnumSubkey(root, index, subkey); ++index)
        records_.Append(ReadTournament(ChildPath(rootPath_, subkey)));
    reading.Commit();
}

// Updates the record with this id or appends a new one, and returns the list's own record, not the
// argument. The argument's path is ignored: the key comes from the root and the id, so id 12 goes
// to the subkey named DecimalName(12).
TournamentRecord* CTournamentList::SaveTournament(const TournamentRecord& record)
{
    assert(rootPath_.Length() > 0 && "load the list before saving into it");
    TournamentRecord* target = nullptr;
    for (TournamentRecord* r : records_)
        if (r->id == record.id) target = r;  // the last of several
    if (!target) {
        target = new TournamentRecord;
        records_.Append(target);
    }
    target->player = record.player;
    target->title = record.title;
    target->startDate = record.startDate;
    target->endDate = record.endDate;
    target->id = record.id;
    target->seed = record.seed;
    target->maxRecords = record.maxRecords;
    target->path = ChildPath(rootPath_, DecimalName(record.id));

    platform::StoreTransaction transaction;
    WriteTournament(*target);
    transaction.Commit();
    return target;
}

TournamentRecord* CTournamentList::FindTournament(uint32_t id)
{
    for (TournamentRecord* r : records_)
        if (r->id == id) return r;
    return nullptr;
}

// An index out of range is ignored. Later records move down by one, which a loop over indexes must
// allow for.
void CTournamentList::RemoveTournament(int32_t index)
{
    if (index < 0 || index >= records_.Count()) return;
    TournamentRecord* record = records_.At(index);
    // The key goes first, because its path is held by the record.
    DeleteKeyTree(KeyAt(record->path));
    delete record;
    records_.RemoveAt(index);
}

// With currentTournamentId 12 and no such record, the global is reset to 0 and the local
// tournament is returned, created for "Player" if there is none. Code that tests
// currentTournamentId, as the score table does for its Clear button, must therefore do so after
// this call.
TournamentRecord* CTournamentList::OpenCurrentTournament()
{
    LoadTournaments(TournamentsPath());
    if (TournamentRecord* current = FindTournament(currentTournamentId)) return current;
    currentTournamentId = 0;
    if (TournamentRecord* local = FindTournament(0)) return local;
    TournamentRecord local;
    local.player = CWString(u"Player");
    return SaveTournament(local);
}
