#pragma once
// CSqlTransaction: the storage operations written once over the statements both engines share;
// an engine supplies only how a prepared statement runs and how a transaction ends.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "store/Database.h"
#include "store/Statements.h"

using SqlValue = std::variant<int64_t, double, std::string_view>;

// One result row, valid only inside the callback that receives it.
class CSqlRow {
public:
    virtual ~CSqlRow() = default;
    virtual int64_t Int(int column) const = 0;
    virtual double Real(int column) const = 0;
    virtual std::string Text(int column) const = 0;
};

using SqlRowFn = std::function<void(const CSqlRow&)>;

// What results.log_hash holds for `log`: the same in every server process, never 0 (the mark
// of rows stored before the hash was kept).
int64_t LogHash(std::string_view log);

class CSqlTransaction : public CDbTransaction {
public:
    DbStatus FindUser(std::string_view name, UserRow& out) override;
    DbStatus AddUser(UserRow& user) override;
    DbStatus SetLocked(std::string_view name, bool locked) override;
    DbStatus SetPassword(std::string_view name, std::string_view passHash) override;
    DbStatus SetAlias(std::string_view name, std::string_view alias) override;
    DbStatus RemoveUser(std::string_view name, int64_t& results) override;
    DbStatus ListUsers(std::vector<UserSummary>& out) override;
    DbStatus FindAliasOwner(std::string_view alias, std::string& name) override;
    DbStatus AddTour(TourRow& tour) override;
    DbStatus FindTour(int64_t id, TourRow& out) override;
    DbStatus ListTours(int64_t runningAt, std::vector<TourRow>& out) override;
    DbStatus SetTourEnd(int64_t id, int64_t end) override;
    DbStatus RemoveTour(int64_t id, int64_t& results) override;
    DbStatus SaveBestResult(const ResultRow& result) override;
    DbStatus ReadTable(int64_t tourId, int32_t limit, std::vector<TableRow>& out) override;
    // FindTour, then ReadTable of its size: two statements.
    DbStatus ReadTourTable(int64_t tourId, TourRow& tour, std::vector<TableRow>& out) override;
    DbStatus ReadTablePage(int64_t tourId, int64_t offset, int32_t limit,
                           std::vector<TableRow>& out) override;
    DbStatus CountResults(int64_t tourId, int64_t& count) override;
    DbStatus FindLogOfOther(int64_t tourId, int64_t userId, std::string_view log) override;
    DbStatus ListResults(int64_t tourId, std::vector<StoredResult>& out) override;
    DbStatus RemoveResult(int64_t tourId, std::string_view name, StoredResult& removed) override;

protected:
    // A row with FindTour's columns.
    static TourRow ReadTourRow(const CSqlRow& row);
    // A row with ReadTable's columns from `first` on.
    static TableRow ReadTableRow(const CSqlRow& row, int first = 0);
    // Ranks rows read in table order: a row with the score of the one before shares its rank.
    static void RankRows(std::vector<TableRow>& rows, int64_t firstRank, int64_t firstPosition);

    // Runs a statement that writes; NotFound when it changed no row.
    DbStatus Change(Stmt stmt, std::span<const SqlValue> params);
    DbStatus Count(Stmt stmt, std::span<const SqlValue> params, int64_t& count);

    // Runs the prepared statement with `params` bound to $1..$n, calling `onRow` per row;
    // `changed` (if given) receives the number of rows written.
    virtual DbStatus Run(Stmt stmt, std::span<const SqlValue> params, const SqlRowFn& onRow,
                         int64_t* changed = nullptr) = 0;
};
