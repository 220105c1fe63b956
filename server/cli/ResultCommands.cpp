#include "cli/ResultCommands.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <vector>

#include "net/NumberText.h"
#include "store/Database.h"

void CResultCommands::Register(CLI::App& app)
{
    CLI::App* group = app.add_subcommand("result", "Look at or remove stored results");
    group->require_subcommand(1);
    list_ = group->add_subcommand("list", "Print a tournament's results: rank, name, alias, score, days, log bytes");
    list_->add_option("TOUR", tourId_, "tournament id")->required()->check(CLI::Range(int64_t{1}, int64_t{INT32_MAX}));
    remove_ = group->add_subcommand("remove", "Remove a player's result from a tournament and print it");
    remove_->add_option("TOUR", tourId_, "tournament id")->required()->check(CLI::Range(int64_t{1}, int64_t{INT32_MAX}));
    remove_->add_option("USER", user_, "the player's login name")->required();
}

bool CResultCommands::Chosen() const { return (list_ && *list_) || (remove_ && *remove_); }

int CResultCommands::Run(CDatabase& db, std::ostream& out, std::ostream& err) const
{
    return *list_ ? List(db, out, err) : Remove(db, out, err);
}

int CResultCommands::List(CDatabase& db, std::ostream& out, std::ostream& err) const
{
    auto txn = db.Begin(CDatabase::Mode::Read);
    TourRow tour;
    std::vector<StoredResult> rows;
    DbStatus s = txn ? txn->FindTour(tourId_, tour) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->ListResults(tour.id, rows);
    if (s == DbStatus::NotFound) err << "quillo-server: no tournament " << tourId_ << "\n";
    else if (s != DbStatus::Ok) err << "quillo-server: the results could not be read\n";
    if (s != DbStatus::Ok) return 1;
    int rank = 0;
    for (const StoredResult& r : rows)
        out << ++rank << "\t" << r.name << "\t" << r.alias << "\t" << r.score << "\t" << net::DaysText(r.days)
            << "\t" << r.logBytes << "\n";
    return 0;
}

int CResultCommands::Remove(CDatabase& db, std::ostream& out, std::ostream& err) const
{
    auto txn = db.Begin(CDatabase::Mode::Write);
    TourRow tour;
    StoredResult removed;
    DbStatus s = txn ? txn->FindTour(tourId_, tour) : DbStatus::Failed;
    if (s == DbStatus::NotFound) {
        err << "quillo-server: no tournament " << tourId_ << "\n";
        return 1;
    }
    if (s == DbStatus::Ok) s = txn->RemoveResult(tour.id, user_, removed);
    if (s == DbStatus::Ok) s = txn->Commit();
    if (s == DbStatus::NotFound) err << "quillo-server: " << user_ << " has no result in tournament " << tourId_ << "\n";
    else if (s != DbStatus::Ok) err << "quillo-server: the result could not be removed\n";
    if (s != DbStatus::Ok) return 1;
    out << "removed\t" << removed.name << "\t" << removed.score << "\t" << net::DaysText(removed.days) << "\t"
        << removed.logBytes << "\n";
    return 0;
}
