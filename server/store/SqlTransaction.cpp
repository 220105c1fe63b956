/*
 * Each operation here packs its arguments into an array whose order matches $1, $2 and so on,
 * passes it to Run with a statement id, and turns the rows that come back into structs inside a
 * callback. Run reports Ok even when no row matched, so lookups keep a flag and writes check a
 * count to tell NotFound from success. Nothing here begins or commits: whether the steps of a
 * two-statement operation stand or fall together depends on the transaction the caller began.
 */
#include "store/SqlTransaction.h"

#include <sodium.h>

// Only the first eight digest bytes are kept, to fit an integer column. The cast can make the
// value negative, which does no harm because it serves as a bit pattern, not a quantity.
int64_t LogHash(std::string_view log)
{
    unsigned char digest[crypto_generichash_BYTES_MIN];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(log.data()), log.size(),
                       nullptr, 0);
    // Byte 0 ends up lowest: a digest starting 01 02 and then six zero bytes gives 0x0201, which
    // is 513.
    uint64_t hash = 0;
    for (int i = 7; i >= 0; --i) hash = hash << 8 | digest[i];  // the same on any byte order
    return hash == 0 ? 1 : static_cast<int64_t>(hash);
}

// Columns are read by position, so a tour statement must select them in exactly this order.
TourRow CSqlTransaction::ReadTourRow(const CSqlRow& row)
{
    TourRow t;
    t.id = row.Int(0);
    t.title = row.Text(1);
    t.start = row.Int(2);
    t.days = static_cast<int32_t>(row.Int(3));
    t.seed = static_cast<uint32_t>(row.Int(4));
    t.size = static_cast<int32_t>(row.Int(5));
    t.end = row.Int(6);
    t.verified = row.Int(7) != 0;
    return t;
}

// Equal scores share a rank and the next lower score skips ahead: 900, 900, 700 with both
// arguments 1 get ranks 1, 1, 3. `firstRank` serves row 0 alone; later rows that start a new score
// take their position in the whole table. Rows must already be sorted by score.
void CSqlTransaction::RankRows(std::vector<TableRow>& rows, int64_t firstRank, int64_t firstPosition)
{
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].rank = i > 0 && rows[i].score == rows[i - 1].score
                           ? rows[i - 1].rank
                           : (i == 0 ? firstRank : firstPosition + static_cast<int64_t>(i));
}

// The rank stays 0 until RankRows fills it, since one row alone cannot tell its place.
TableRow CSqlTransaction::ReadTableRow(const CSqlRow& row, int first)
{
    return TableRow{row.Text(first), static_cast<uint32_t>(row.Int(first + 1)), row.Real(first + 2), 0};
}

// On NotFound `out` is left as it was, because only the row callback writes to it.
DbStatus CSqlTransaction::FindUser(std::string_view name, UserRow& out)
{
    const SqlValue params[] = {name};
    bool found = false;
    DbStatus s = Run(Stmt::FindUser, params, [&](const CSqlRow& row) {
        out.id = row.Int(0);
        out.name = row.Text(1);
        out.alias = row.Text(2);
        out.passHash = row.Text(3);
        out.locked = row.Int(4) != 0;
        found = true;
    });
    if (s != DbStatus::Ok) return s;
    return found ? DbStatus::Ok : DbStatus::NotFound;
}

// The new id arrives as a result row of the insert; when the insert fails without a row, `user.id`
// keeps its old value.
DbStatus CSqlTransaction::AddUser(UserRow& user)
{
    const SqlValue params[] = {std::string_view(user.name), std::string_view(user.alias),
                               std::string_view(user.passHash), int64_t{user.locked ? 1 : 0}};
    return Run(Stmt::AddUser, params, [&](const CSqlRow& row) { user.id = row.Int(0); });
}

DbStatus CSqlTransaction::Change(Stmt stmt, std::span<const SqlValue> params)
{
    int64_t changed = 0;
    DbStatus s = Run(stmt, params, {}, &changed);
    if (s != DbStatus::Ok) return s;
    return changed > 0 ? DbStatus::Ok : DbStatus::NotFound;
}

// The count is zeroed first, so it reads 0 when the statement yields no row.
DbStatus CSqlTransaction::Count(Stmt stmt, std::span<const SqlValue> params, int64_t& count)
{
    count = 0;
    return Run(stmt, params, [&](const CSqlRow& row) { count = row.Int(0); });
}

DbStatus CSqlTransaction::SetLocked(std::string_view name, bool locked)
{
    const SqlValue params[] = {name, int64_t{locked ? 1 : 0}};
    return Change(Stmt::SetLocked, params);
}

DbStatus CSqlTransaction::SetPassword(std::string_view name, std::string_view passHash)
{
    const SqlValue params[] = {name, passHash};
    return Change(Stmt::SetPassword, params);
}

DbStatus CSqlTransaction::SetAlias(std::string_view name, std::string_view alias)
{
    const SqlValue params[] = {name, alias};
    // Change runs first so that an unknown name ends here as NotFound. The second statement goes
    // through plain Run, since a player without results changes no row there and that is no error.
    DbStatus s = Change(Stmt::SetAlias, params);
    // Results carry their player's alias for the table's order.
    return s == DbStatus::Ok ? Run(Stmt::SetResultAlias, params, {}) : s;
}

// `results` receives the number of result rows deleted, even when the user is then NotFound.
// RemoveTour follows the same pattern.
DbStatus CSqlTransaction::RemoveUser(std::string_view name, int64_t& results)
{
    const SqlValue params[] = {name};
    DbStatus s = Run(Stmt::RemoveUserResults, params, {}, &results);
    return s == DbStatus::Ok ? Change(Stmt::RemoveUser, params) : s;
}

// The list is emptied first, but a failure part way leaves the rows read so far in it, so check
// the status before using them.
DbStatus CSqlTransaction::ListUsers(std::vector<UserSummary>& out)
{
    out.clear();
    return Run(Stmt::ListUsers, {}, [&](const CSqlRow& row) {
        out.push_back(UserSummary{row.Text(0), row.Text(1), row.Int(2) != 0, row.Int(3)});
    });
}

DbStatus CSqlTransaction::FindAliasOwner(std::string_view alias, std::string& name)
{
    const SqlValue params[] = {alias};
    bool found = false;
    DbStatus s = Run(Stmt::FindAliasOwner, params, [&](const CSqlRow& row) {
        name = row.Text(0);
        found = true;
    });
    if (s != DbStatus::Ok) return s;
    return found ? DbStatus::Ok : DbStatus::NotFound;
}

DbStatus CSqlTransaction::AddTour(TourRow& tour)
{
    // The stored end is what End() returns, not the `end` field; FindTour later reads that column
    // back into `end`.
    const SqlValue params[] = {std::string_view(tour.title), tour.start, int64_t{tour.days},
                               int64_t{tour.seed}, int64_t{tour.size}, tour.End(),
                               int64_t{tour.verified ? 1 : 0}};
    return Run(Stmt::AddTour, params, [&](const CSqlRow& row) { tour.id = row.Int(0); });
}

DbStatus CSqlTransaction::FindTour(int64_t id, TourRow& out)
{
    const SqlValue params[] = {id};
    bool found = false;
    DbStatus s = Run(Stmt::FindTour, params, [&](const CSqlRow& row) {
        out = ReadTourRow(row);
        found = true;
    });
    if (s != DbStatus::Ok) return s;
    return found ? DbStatus::Ok : DbStatus::NotFound;
}

DbStatus CSqlTransaction::ListTours(int64_t runningAt, std::vector<TourRow>& out)
{
    out.clear();
    auto collect = [&](const CSqlRow& row) { out.push_back(ReadTourRow(row)); };
    // A negative time means all tours, through a statement without parameters; 0 is still treated
    // as a time.
    if (runningAt < 0) return Run(Stmt::ListTours, {}, collect);
    const SqlValue params[] = {runningAt};
    return Run(Stmt::RunningTours, params, collect);
}

DbStatus CSqlTransaction::SetTourEnd(int64_t id, int64_t end)
{
    const SqlValue params[] = {id, end};
    return Change(Stmt::SetTourEnd, params);
}

DbStatus CSqlTransaction::RemoveTour(int64_t id, int64_t& results)
{
    const SqlValue params[] = {id};
    DbStatus s = Run(Stmt::RemoveTourResults, params, {}, &results);
    return s == DbStatus::Ok ? Change(Stmt::RemoveTour, params) : s;
}

// The changed count is not asked for, so a result that writes no row still returns Ok.
DbStatus CSqlTransaction::SaveBestResult(const ResultRow& result)
{
    const SqlValue params[] = {result.tourId, result.userId, int64_t{result.score}, result.days,
                               std::string_view(result.log), LogHash(result.log)};
    return Run(Stmt::SaveBestResult, params, {});
}

DbStatus CSqlTransaction::ReadTable(int64_t tourId, int32_t limit, std::vector<TableRow>& out)
{
    out.clear();
    const SqlValue params[] = {tourId, int64_t{limit}};
    DbStatus s = Run(Stmt::ReadTable, params,
                     [&](const CSqlRow& row) { out.push_back(ReadTableRow(row)); });
    RankRows(out, 1, 1);
    return s;
}

DbStatus CSqlTransaction::ReadTourTable(int64_t tourId, TourRow& tour, std::vector<TableRow>& out)
{
    out.clear();
    const DbStatus found = FindTour(tourId, tour);
    // The table length comes from the tour just read, not from the caller. An unknown tour leaves
    // `out` empty.
    return found == DbStatus::Ok ? ReadTable(tour.id, tour.size, out) : found;
}

DbStatus CSqlTransaction::ReadTablePage(int64_t tourId, int64_t offset, int32_t limit,
                                        std::vector<TableRow>& out)
{
    out.clear();
    const SqlValue params[] = {tourId, int64_t{limit}, offset};
    DbStatus s = Run(Stmt::ReadTablePage, params,
                     [&](const CSqlRow& row) { out.push_back(ReadTableRow(row)); });
    if (s != DbStatus::Ok || out.empty()) return s;
    // The first row's rank counts the better scores before it, which may lie on earlier pages.
    int64_t better = 0;
    // With scores 900, 800, 800, 700 and offset 2, the page starts at the second 800: one score is
    // better, so its rank is 2, and 700 gets 3 + 1 = 4.
    const SqlValue first[] = {tourId, int64_t{out.front().score}};
    s = Count(Stmt::CountBetter, first, better);
    RankRows(out, better + 1, offset + 1);
    return s;
}

DbStatus CSqlTransaction::CountResults(int64_t tourId, int64_t& count)
{
    const SqlValue params[] = {tourId};
    return Count(Stmt::CountResults, params, count);
}

// Ok means a matching row exists and NotFound that none does, so a caller checking for copies goes
// ahead on NotFound. The row's contents are not read.
DbStatus CSqlTransaction::FindLogOfOther(int64_t tourId, int64_t userId, std::string_view log)
{
    const SqlValue params[] = {tourId, userId, log, LogHash(log)};
    bool found = false;
    DbStatus s = Run(Stmt::FindLogOfOther, params, [&](const CSqlRow&) { found = true; });
    if (s != DbStatus::Ok) return s;
    return found ? DbStatus::Ok : DbStatus::NotFound;
}

DbStatus CSqlTransaction::ListResults(int64_t tourId, std::vector<StoredResult>& out)
{
    out.clear();
    const SqlValue params[] = {tourId};
    return Run(Stmt::ListResults, params, [&](const CSqlRow& row) {
        out.push_back(StoredResult{row.Text(0), row.Text(1), static_cast<uint32_t>(row.Int(2)), row.Real(3),
                                   static_cast<size_t>(row.Int(4))});
    });
}

// The delete must return the removed row's columns, as they are both the report and the proof that
// something was deleted.
DbStatus CSqlTransaction::RemoveResult(int64_t tourId, std::string_view name, StoredResult& removed)
{
    const SqlValue params[] = {tourId, name};
    bool found = false;
    DbStatus s = Run(Stmt::RemoveResult, params, [&](const CSqlRow& row) {
        removed.name = std::string(name);
        removed.score = static_cast<uint32_t>(row.Int(0));
        removed.days = row.Real(1);
        removed.logBytes = static_cast<size_t>(row.Int(2));
        found = true;
    });
    if (s != DbStatus::Ok) return s;
    return found ? DbStatus::Ok : DbStatus::NotFound;
}
