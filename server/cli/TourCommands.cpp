/*
 * Creates, lists, ends and removes tournaments and prints the table of one. Register ties the
 * options to fields, CLI11 fills them during parsing, Chosen tells whether one of these
 * subcommands was parsed, and Run calls the method for it. The methods follow one pattern: open
 * the database, begin a read or write transaction, commit if something was changed, and turn the
 * status into a message and exit code through Finish. A transaction that cannot begin counts as
 * DbStatus::Failed. Results are printed only after the database work has succeeded.
 */
#include "cli/TourCommands.h"

#include <sodium.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/NameRules.h"
#include "cli/TextTable.h"
#include "site/ApiJson.h"
#include "site/StandingsQuery.h"
#include "site/TimeText.h"
#include "store/Database.h"

namespace {

std::string JsonText(const Json& j)
{
    // The replace handler puts U+FFFD in place of invalid UTF-8; with the default handler dump
    // would throw on such a title or alias.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

CLI::Option* AddId(CLI::App* command, int64_t& id)
{
    // The range keeps 0 and negative ids out, so the commands that take an id start with one from
    // 1 to INT32_MAX.
    return command->add_option("ID", id, "tournament id (tour list shows them)")
        ->required()
        ->check(CLI::Range(int64_t{1}, int64_t{INT32_MAX}));
}

}  // namespace

// The end, remove and table commands share id_, and the two listings share json_. That works
// because only one subcommand is accepted per run. The table command hangs on the application
// itself, not under tour.
void CTourCommands::Register(CLI::App& app)
{
    CLI::App* tour = app.add_subcommand("tour", "Manage tournaments");
    tour->require_subcommand(1);
    add_ = tour->add_subcommand("add", "Add a tournament and print its id");
    add_->add_option("--title", title_, "up to 100 bytes without #, <, %, STATE or ALIAS")->required();
    add_->add_option("--start", start_,
                     "now, 2027-01-15T18:00 (local time; Z or +01:00 for another zone) or seconds since 1970")
        ->capture_default_str();
    add_->add_option("--days", days_, "running time in days")->required()->check(CLI::Range(1, 3650));
    // The range starts at 0, so the field's initial -1 can only mean that no seed was given; Add
    // tests for that.
    add_->add_option("--seed", seed_, "seed offset (default: random)")
        ->check(CLI::Range(int64_t{0}, int64_t{UINT32_MAX}));
    add_->add_option("--size", size_, "table rows sent to the game")->check(CLI::Range(1, 1000))->capture_default_str();
    add_->add_flag("--unverified", unverified_, "also accept logs without moves (other clients), bounded only");
    list_ = tour->add_subcommand("list", "List every tournament");
    list_->add_flag("--json", json_, "print JSON for scripts");
    end_ = tour->add_subcommand("end", "End a running tournament now");
    AddId(end_, id_);
    remove_ = tour->add_subcommand("remove", "Remove a tournament and its results");
    AddId(remove_, id_);

    table_ = app.add_subcommand("table", "Print a tournament's table, best first");
    AddId(table_, id_);
    table_->add_flag("--json", json_, "print JSON for scripts");
}

bool CTourCommands::Chosen() const
{
    // The pointers are null until Register has run, hence the test before parsed().
    for (CLI::App* c : {add_, list_, end_, remove_, table_})
        if (c && c->parsed()) return true;
    return false;
}

// Call only when Chosen is true: the pointers are used without a test, and whatever is not one of
// the first four is taken as table.
int CTourCommands::Run()
{
    if (add_->parsed()) return Add();
    if (list_->parsed()) return List();
    if (end_->parsed()) return End();
    if (remove_->parsed()) return Remove();
    return Table();
}

// Prints nothing on success; callers write their own success line before they come here. NotFound
// is reported with id_, any other failure with the caller's text.
int CTourCommands::Finish(DbStatus status, const char* failure)
{
    if (status == DbStatus::NotFound) context_.Error() << "no tournament " << id_ << "\n";
    else if (status != DbStatus::Ok) context_.Error() << failure << "\n";
    return status == DbStatus::Ok ? CAdminContext::kDone : CAdminContext::kFailed;
}

int CTourCommands::Add()
{
    // The title and the start time are checked before the database is opened, so bad usage leaves
    // it untouched.
    std::string problem = TitleProblem(title_);
    if (!problem.empty()) {
        context_.Error() << "the title " << problem << "\n";
        return CAdminContext::kUsage;
    }
    TourRow t;
    t.title = title_;
    t.days = days_;
    t.size = size_;
    t.verified = !unverified_;
    // Option parsing has limited a given seed to 0..UINT32_MAX, so the cast loses nothing.
    // Otherwise libsodium draws 32 random bits, the same range.
    t.seed = seed_ >= 0 ? static_cast<uint32_t>(seed_) : randombytes_random();
    if (!ParseTimeArg(start_, CAdminContext::Now(), t.start)) {
        context_.Error() << "--start wants now, a date and time like 2027-01-15T18:00 or seconds since 1970, not "
                         << start_ << "\n";
        return CAdminContext::kUsage;
    }
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Write);
    DbStatus s = txn ? txn->AddTour(t) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    // The id is not set in this method; AddTour supplies it through t. It is printed after the
    // commit, so a script that reads it never gets the id of a tournament that was not stored.
    if (s == DbStatus::Ok) context_.out << t.id << "\n";
    return Finish(s, "the tournament could not be stored");
}

int CTourCommands::List()
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Read);
    std::vector<TourView> tours;
    DbStatus s = txn ? CStandingsQuery::LoadAll(*txn, tours) : DbStatus::Failed;
    if (s != DbStatus::Ok) return Finish(s, "the tournaments could not be read");
    // One reading of the clock serves the whole list, so all phases are judged at the same moment.
    const int64_t now = CAdminContext::Now();
    if (json_) {
        Json list = Json::array();
        for (const TourView& v : tours) {
            Json t = CApiJson::Tournament(v, now);
            // These three settings are added here to the object that CApiJson builds.
            t["days"] = v.tour.days;
            t["seed"] = v.tour.seed;
            t["size"] = v.tour.size;
            list.push_back(t);
        }
        context_.out << JsonText(list);
        return CAdminContext::kDone;
    }
    CTextTable table({"ID", "TITLE", "START", "END", "STATE", "PLAYERS", "SEED", "SIZE"},
                     {true, false, false, false, false, true, true, true});
    for (const TourView& v : tours)
        table.AddRow({std::to_string(v.tour.id), v.tour.title, LocalDateTime(v.tour.start),
                      LocalDateTime(v.tour.End()), PhaseName(v.Phase(now)), std::to_string(v.players),
                      std::to_string(v.tour.seed), std::to_string(v.tour.size)});
    table.Write(context_.out);
    return CAdminContext::kDone;
}

int CTourCommands::End()
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    // The tournament is looked up and changed in the same write transaction, so the checks below
    // and the new end belong together.
    auto txn = db->Begin(CDatabase::Mode::Write);
    TourRow tour;
    DbStatus s = txn ? txn->FindTour(id_, tour) : DbStatus::Failed;
    if (s != DbStatus::Ok) return Finish(s, "the tournament could not be read");
    const int64_t now = CAdminContext::Now();
    // Running means start <= now < End(). With a start of 1000 and an end of 2000, 999 is refused
    // here, 1000 and 1999 can be ended, and 2000 counts as over.
    if (now < tour.start) {
        context_.Error() << "tournament " << id_ << " has not begun (it starts "
                         << LocalDateTime(tour.start) << "); tour remove takes it away\n";
        return CAdminContext::kFailed;
    }
    if (now >= tour.End()) {
        context_.Error() << "tournament " << id_ << " is over already (it ended "
                         << LocalDateTime(tour.End()) << ")\n";
        return CAdminContext::kFailed;
    }
    s = txn->SetTourEnd(id_, now);
    if (s == DbStatus::Ok) s = txn->Commit();
    if (s == DbStatus::Ok) context_.out << "tournament " << id_ << " ended " << LocalDateTime(now) << "\n";
    return Finish(s, "the tournament could not be changed");
}

int CTourCommands::Remove()
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Write);
    // RemoveTour reports through this how many results went with the tournament; the message below
    // is held back until the commit has succeeded.
    int64_t results = 0;
    DbStatus s = txn ? txn->RemoveTour(id_, results) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    if (s == DbStatus::Ok)
        context_.out << "removed tournament " << id_ << " and " << results
                     << (results == 1 ? " result\n" : " results\n");
    return Finish(s, "the tournament could not be removed");
}

int CTourCommands::Table()
{
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    auto txn = db->Begin(CDatabase::Mode::Read);
    TablePage page;
    // Starting at 0 with INT32_MAX as the limit asks for the whole table, not one page of it.
    DbStatus s = txn ? CStandingsQuery::LoadPage(*txn, id_, 0, INT32_MAX, page) : DbStatus::Failed;
    if (s != DbStatus::Ok) return Finish(s, "the table could not be read");
    if (json_) {
        context_.out << JsonText(CApiJson::Table(page, static_cast<int32_t>(page.view.players), CAdminContext::Now()));
        return CAdminContext::kDone;
    }
    CTextTable table({"RANK", "ALIAS", "SCORE", "DATE"}, {true, false, true, false});
    for (const TableRow& r : page.rows)
        table.AddRow({std::to_string(r.rank), r.alias, std::to_string(r.score),
                      LocalDateTime(CApiJson::ResultTime(r, page.view.tour))});
    table.Write(context_.out);
    return CAdminContext::kDone;
}
