#include "tournament/ScoreTable.h"

#include <algorithm>
#include <limits>

#include "core/RegistryStore.h"
#include "platform/store/StoreTransaction.h"
#include "tournament/RecordKeys.h"
#include "tournament/TournamentList.h"

namespace {

const char16_t* const kPlayerName = u"PLAYER_NAME";
const char16_t* const kScoreDate = u"SCORE_DATE";
const char16_t* const kScore = u"SCORE";
const char16_t* const kScoreLogLen = u"SCORE_LOG_LEN";
const char16_t* const kScoreLog = u"SCORE_LOG";

std::unique_ptr<ScoreRecord> ReadScore(const CWString& tournamentPath, const CWString& subkey)
{
    const RegistryKey key = KeyAt(ChildPath(tournamentPath, subkey));
    auto record = std::make_unique<ScoreRecord>();
    uint32_t logLength = 0;
    ReadDword(key, kScoreLogLen, logLength);
    ReadString(key, kPlayerName, record->playerName);
    // The length bounds the read: a log longer than it stated does not fit and stays empty.
    ReadString(key, kScoreLog, record->log,
               static_cast<int>(std::min<uint32_t>(logLength, std::numeric_limits<int>::max())));
    ReadDword(key, kScoreDate, record->date);
    ReadDword(key, kScore, record->score);
    record->keyName = subkey;
    return record;
}

void WriteScore(const RegistryKey& key, const ScoreRecord& record)
{
    WriteString(key, kPlayerName, record.playerName);
    WriteDword(key, kScoreDate, record.date);
    WriteDword(key, kScore, record.score);
    WriteDword(key, kScoreLogLen, static_cast<uint32_t>(record.log.Length()));
    WriteString(key, kScoreLog, record.log);
}

}  // namespace

CScoreTable::~CScoreTable() { FreeRecords(); }

void CScoreTable::FreeRecords()
{
    for (ScoreRecord* record : records_) delete record;
    while (records_.Count() > 0) records_.RemoveAt(records_.Count() - 1);
}

void CScoreTable::LoadScores(const TournamentRecord& tournament)
{
    FreeRecords();
    tournament_ = tournament;
    const RegistryKey key = KeyAt(tournament_.path);
    CWString subkey;
    for (int32_t index = 0; EnumSubkey(key, index, subkey); ++index)
        InsertLoaded(ReadScore(tournament_.path, subkey));
}

void CScoreTable::InsertLoaded(std::unique_ptr<ScoreRecord> record)
{
    // Records come back in their stored rank order. Placing a loaded record after its equals
    // keeps that order, so a re-read never swaps equal scores (the result entry names the record
    // at lastRecordedRank after reading the table again).
    int32_t index = 0;
    while (index < records_.Count() && records_.At(index)->score >= record->score) ++index;
    records_.InsertAt(index, record.release());
}

int32_t CScoreTable::InsertScore(std::unique_ptr<ScoreRecord> record)
{
    int32_t index = 0;
    while (index < records_.Count() && records_.At(index)->score > record->score) ++index;
    records_.InsertAt(index, record.release());
    return index;
}

ScoreRecord* CScoreTable::GetScore(int32_t index)
{
    return index >= 0 && index < records_.Count() ? records_.At(index) : nullptr;
}

const ScoreRecord* CScoreTable::GetScore(int32_t index) const
{
    return index >= 0 && index < records_.Count() ? records_.At(index) : nullptr;
}

int32_t CScoreTable::OwnIndex() const
{
    for (int32_t i = 0; i < records_.Count(); ++i)
        if (records_.At(i)->playerName == tournament_.player) return i;
    return -1;
}

bool CScoreTable::HoldsUnsentResult() const
{
    const ScoreRecord* own = GetScore(OwnIndex());
    return tournament_.id != 0 && own != nullptr && own->log.Length() > 0;
}

void CScoreTable::SaveScores()
{
    const int32_t n = static_cast<int32_t>(
        std::min<uint32_t>(static_cast<uint32_t>(records_.Count()), tournament_.maxRecords));
    if (tournament_.path.Length() == 0) return;  // never loaded: no key to write under
    auto keyOf = [this](int32_t i) {
        return KeyAt(ChildPath(tournament_.path, DecimalName(static_cast<uint32_t>(i))));
    };
    platform::StoreTransaction transaction;
    for (int32_t i = 0; i < n; ++i) WriteScore(keyOf(i), *records_.At(i));
    if (tournament_.id != 0) {
        // Trimming must not lose a result nobody has seen yet: the server ranks it, not us.
        // The key after the kept ones holds it, or is cleared so that an earlier one goes.
        if (HoldsUnsentResult() && OwnIndex() >= n) WriteScore(keyOf(n), *records_.At(OwnIndex()));
        else DeleteKeyTree(keyOf(n));
    }
    transaction.Commit();
}

void CScoreTable::ClearScores()
{
    FreeRecords();
    // An empty path would name the store's root.
    if (tournament_.path.Length() == 0) return;
    platform::StoreTransaction transaction;
    DeleteKeyTree(KeyAt(tournament_.path));
    // The tournament's own values went with its key: write them back through the list of its
    // parent key, which sets the path exactly as any other save does.
    CTournamentList list;
    list.LoadTournaments(ParentPath(tournament_.path));
    list.SaveTournament(tournament_);
    transaction.Commit();
}
