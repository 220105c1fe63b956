/*
 * Lists or removes the stored results of one tournament from the command line. Register binds the
 * arguments to members, Chosen tells whether one of the two subcommands was parsed, and Run then
 * carries it out, so they must be called in that order. Both commands open the database through
 * the shared context, look the tournament up first, and turn each DbStatus into a message and an
 * exit status.
 */
#include "cli/ResultCommands.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <ostream>
#include <vector>

#include "cli/TextTable.h"
#include "site/TimeText.h"
#include "store/Database.h"

namespace {
// When the result was made, as the tables print it.
std::string MadeAt(const TourRow& tour, double days)
{
    // `days` counts from the tournament's start: 0.5 gives 43200 seconds, twelve hours after it.
    // Rounding keeps a product that falls just under a whole second from losing that second.
    return LocalDateTime(tour.start + static_cast<int64_t>(std::llround(days * 86400.0)));
}
}  // namespace

void CResultCommands::Register(CLI::App& app)
{
    CLI::App* group = app.add_subcommand("result", "Look at or remove stored results");
    group->require_subcommand(1);
    list_ = group->add_subcommand("list", "Print a tournament's results: rank, name, alias, score, date, log bytes");
    // Both subcommands write to the same tourId_, which works because the group takes exactly one
    // of them per run.
    list_->add_option("TOUR", tourId_, "tournament id")->required()->check(CLI::Range(int64_t{1}, int64_t{INT32_MAX}));
    remove_ = group->add_subcommand("remove", "Remove a player's result from a tournament and print it");
    remove_->add_option("TOUR", tourId_, "tournament id")->required()->check(CLI::Range(int64_t{1}, int64_t{INT32_MAX}));
    remove_->add_option("USER", user_, "the player's login name")->required();
}

// The pointers are null until Register has run, hence the tests before parsed().
bool CResultCommands::Chosen() const { return (list_ && list_->parsed()) || (remove_ && remove_->parsed()); }

int CResultCommands::Run() { return list_->parsed() ? List() : Remove(); }

int CResultCommands::List()
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Read);
    TourRow tour;
    std::vector<StoredResult> rows;
    // A transaction that could not begin is treated as a failed read, so the checks below cover it
    // as well.
    DbStatus s = txn ? txn->FindTour(tourId_, tour) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->ListResults(tour.id, rows);
    if (s == DbStatus::NotFound) context_.Error() << "no tournament " << tourId_ << "\n";
    else if (s != DbStatus::Ok) context_.Error() << "the results could not be read\n";
    if (s != DbStatus::Ok) return CAdminContext::kFailed;
    CTextTable table({"RANK", "NAME", "ALIAS", "SCORE", "DATE", "LOG"}, {true, false, false, true, false, true});
    // The rank is the row's place in the order ListResults returns, so equal scores still get
    // different ranks.
    int rank = 0;
    for (const StoredResult& r : rows)
        table.AddRow({std::to_string(++rank), r.name, r.alias, std::to_string(r.score), MadeAt(tour, r.days),
                      std::to_string(r.logBytes)});
    table.Write(context_.out);
    return CAdminContext::kDone;
}

int CResultCommands::Remove()
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Write);
    TourRow tour;
    StoredResult removed;
    DbStatus s = txn ? txn->FindTour(tourId_, tour) : DbStatus::Failed;
    // A missing tournament is handled here, because further down NotFound can then only mean that
    // the player has no result.
    if (s == DbStatus::NotFound) {
        context_.Error() << "no tournament " << tourId_ << "\n";
        return CAdminContext::kFailed;
    }
    if (s == DbStatus::Ok) s = txn->RemoveResult(tour.id, user_, removed);
    // The removal is reported only after the commit has succeeded; `removed` still holds the row's
    // values for that message.
    if (s == DbStatus::Ok) s = txn->Commit();
    if (s == DbStatus::NotFound) context_.Error() << user_ << " has no result in tournament " << tourId_ << "\n";
    else if (s != DbStatus::Ok) context_.Error() << "the result could not be removed\n";
    if (s != DbStatus::Ok) return CAdminContext::kFailed;
    context_.out << "removed the result of " << removed.name << " in tournament " << tour.id << ": score "
                 << removed.score << " of " << MadeAt(tour, removed.days) << ", log of " << removed.logBytes
                 << " bytes\n";
    return CAdminContext::kDone;
}
