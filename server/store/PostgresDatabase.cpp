/*
 * Runs the storage interface on PostgreSQL through pqxx. Begin takes a connection from the pool,
 * prepares the statements on it once and wraps it in a transaction object, whose destructor hands
 * the connection back, or null in its place when it is broken. Every prepared statement goes
 * through RunNamed, which turns exceptions into a DbStatus. Saving a result and reading a
 * tournament with its table each have a statement of their own here, so each takes one round trip.
 * Migrate must have run before Begin can succeed, since preparing needs the tables.
 */
#include "store/PostgresDatabase.h"

#include <cassert>
#include <cstdio>
#include <pqxx/pqxx>
#include <set>
#include <vector>

#include "store/Migrations.h"
#include "store/SqlTransaction.h"
#include "store/Statements.h"

// A prepared statement belongs to one server session, so the flag that says they exist lives
// beside the connection it describes.
struct PgConnection {
    explicit PgConnection(const std::string& url) : c(url) {}
    pqxx::connection c;
    bool prepared = false;
};

namespace {

// The copy check and the write of a result in one statement: the INSERT runs only when no
// other player has the log, and the answer says whether one had.
constexpr char kSaveResult[] = "save_result";
// The hash narrows the search through the index and the full comparison of the log decides, so two
// logs that share a hash are not taken for copies. PostgreSQL runs the INSERT in `saved` although
// the final SELECT never reads it. A lower score still counts as saved: with 500 stored, 480 fails
// the last WHERE, the row stays as it is and the count is 0; another 500 replaces it.
constexpr char kSaveResultSql[] =
    "WITH copy AS (SELECT 1 FROM results WHERE tour_id = $1 AND log_hash IN ($6, 0) AND user_id <> $2"
    "   AND log = $5 LIMIT 1),"
    " saved AS (INSERT INTO results (tour_id, user_id, score, days, log, log_hash, alias)"
    "   SELECT $1::BIGINT, $2::BIGINT, $3::BIGINT, $4::DOUBLE PRECISION, $5::TEXT, $6::BIGINT,"
    "   (SELECT alias FROM users WHERE id = $2)"
    "   WHERE NOT EXISTS (SELECT 1 FROM copy)"
    "   ON CONFLICT (tour_id, user_id) DO UPDATE"
    "   SET score = excluded.score, days = excluded.days, log = excluded.log, log_hash = excluded.log_hash,"
    "   alias = excluded.alias"
    "   WHERE excluded.score >= results.score)"
    " SELECT COUNT(*) FROM copy";

// A tournament and its table in one statement: the tournament's columns on every row, then
// whether the row holds a table row, then the table row's columns.
constexpr char kReadTourTable[] = "read_tour_table";
// The LEFT JOIN keeps a tournament without results as one row whose table columns are NULL, which
// the CASE marks with 0. No row at all therefore means that the tournament does not exist. The
// outer ORDER BY repeats the inner one because a join does not promise to keep its input's order.
constexpr char kReadTourTableSql[] =
    "SELECT t.id, t.title, t.start_time, t.days, t.seed, t.table_size, t.end_time, t.verified,"
    " CASE WHEN r.score IS NULL THEN 0 ELSE 1 END, r.alias, r.score, r.days"
    " FROM tournaments t LEFT JOIN LATERAL"
    " (SELECT r.alias, r.score, r.days FROM results r"
    "  WHERE r.tour_id = t.id ORDER BY r.score DESC, r.days, r.alias LIMIT t.table_size) r ON TRUE"
    " WHERE t.id = $1 ORDER BY r.score DESC, r.days, r.alias";
// Columns 0 to 7 are the tournament's and 8 is the flag, so adding a tournament column to the
// SELECT moves this number too.
constexpr int kTableColumns = 9;  // where the table row's columns start

// Arbitrary, fixed: serialises migrations of processes starting at once.
constexpr int64_t kMigrationLock = 0x5155494C4C4F;

// Prepare and Run both derive the name from the statement's index, so a Stmt value must equal its
// position in kStatementSql.
std::string StatementName(size_t index) { return "q" + std::to_string(index); }

std::string ParamText(const SqlValue& value)
{
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int64_t>) return std::to_string(v);
            if constexpr (std::is_same_v<T, double>) {
                // 17 significant digits bring a double back unchanged; the longest such text, with
                // sign and exponent, is 24 characters and fits.
                char text[40];
                std::snprintf(text, sizeof text, "%.17g", v);
                return text;
            }
            if constexpr (std::is_same_v<T, std::string_view>) return std::string(v);
        },
        value);
}

// A view of one result row, valid only while that row lives, so callbacks must copy what they
// keep. NULL reads as 0, 0.0 or empty text.
class CPostgresRow : public CSqlRow {
public:
    explicit CPostgresRow(const pqxx::row& row) : row_(row) {}
    int64_t Int(int column) const override { return row_[column].as<int64_t>(0); }
    double Real(int column) const override { return row_[column].as<double>(0.0); }
    std::string Text(int column) const override { return row_[column].as<std::string>(""); }

private:
    const pqxx::row& row_;
};

// Used only inside an assert, which vanishes when NDEBUG is defined; hence the attribute.
[[maybe_unused]] bool OnlyReads(Stmt which) { return std::string_view(StatementSql(which)).starts_with("SELECT"); }

// Read and SingleWrite run on a pqxx::nontransaction: each statement is its own implicit
// transaction, one round trip, with no BEGIN before it nor COMMIT/ROLLBACK after it.
class CPostgresTransaction : public CSqlTransaction {
public:
    CPostgresTransaction(CPostgresDatabase& owner, std::unique_ptr<PgConnection> c,
                         std::unique_ptr<pqxx::transaction_base> work, CDatabase::Mode mode)
        : owner_(owner), connection_(std::move(c)), work_(std::move(work)), mode_(mode)
    {
    }
    ~CPostgresTransaction() override
    {
        try {
            // The pqxx transaction refers to the connection, so it has to end before the
            // connection goes back to the pool, where another thread may take it at once.
            work_.reset();  // aborts when not committed
        } catch (const std::exception&) {
            broken_ = true;
        }
        owner_.Release(broken_ ? nullptr : std::move(connection_));
    }

    DbStatus Commit() override
    {
        try {
            work_->commit();
            return DbStatus::Ok;
        } catch (const std::exception&) {
            // An error on a connection that is still open leaves it reusable; only a lost one is
            // marked for dropping.
            broken_ = !connection_->c.is_open();
            return DbStatus::Failed;
        }
    }

    // A statement of this engine's own, prepared as `name`.
    DbStatus RunNamed(const std::string& name, std::span<const SqlValue> params, const SqlRowFn& onRow,
                      int64_t* changed = nullptr)
    {
        ++statements_;
        assert((mode_ != CDatabase::Mode::SingleWrite || statements_ == 1) &&
               "a second statement would not be atomic with the first");
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const SqlValue& p : params) texts.push_back(ParamText(p));
        try {
            pqxx::result r = work_->exec_prepared(name, pqxx::prepare::make_dynamic_params(texts));
            if (onRow)
                for (const pqxx::row& row : r) onRow(CPostgresRow(row));
            if (changed) *changed = static_cast<int64_t>(r.affected_rows());
            return DbStatus::Ok;
        } catch (const pqxx::unique_violation&) {
            // Must stand before the general handler, since unique_violation is itself a
            // std::exception and would be reported as Failed there.
            return DbStatus::Duplicate;
        } catch (const std::exception&) {
            broken_ = !connection_->c.is_open();
            return DbStatus::Failed;
        }
    }

    DbStatus ReadTourTable(int64_t tourId, TourRow& tour, std::vector<TableRow>& out) override
    {
        out.clear();
        const SqlValue params[] = {tourId};
        bool found = false;
        const DbStatus s = RunNamed(kReadTourTable, params, [&](const CSqlRow& row) {
            // Every row repeats the tournament's columns, so the first one is enough.
            if (!found) tour = ReadTourRow(row);
            found = true;
            if (row.Int(kTableColumns - 1) != 0) out.push_back(ReadTableRow(row, kTableColumns));
        });
        RankRows(out, 1, 1);
        if (s != DbStatus::Ok) return s;
        return found ? DbStatus::Ok : DbStatus::NotFound;
    }

protected:
    DbStatus Run(Stmt which, std::span<const SqlValue> params, const SqlRowFn& onRow,
                 int64_t* changed) override
    {
        assert((mode_ != CDatabase::Mode::Read || OnlyReads(which)) && "a write outside a transaction");
        return RunNamed(StatementName(static_cast<size_t>(which)), params, onRow, changed);
    }

private:
    CPostgresDatabase& owner_;
    std::unique_ptr<PgConnection> connection_;
    std::unique_ptr<pqxx::transaction_base> work_;
    CDatabase::Mode mode_;
    int statements_ = 0;
    bool broken_ = false;
};

}  // namespace

CPostgresDatabase::CPostgresDatabase(std::string url)
    : url_(std::move(url)), pool_(
                                [this] {
                                    // The pool has no way to pass on a reason, so the text is
                                    // dropped here; Open reports it for the first connection.
                                    std::string ignored;
                                    return Connect(ignored);
                                },
                                kMaxConnections)
{
}

CPostgresDatabase::~CPostgresDatabase() = default;

std::unique_ptr<CPostgresDatabase> CPostgresDatabase::Open(const std::string& url,
                                                           std::string& error)
{
    std::unique_ptr<CPostgresDatabase> db(new CPostgresDatabase(url));
    // A first connection, only to report why none can be made; the pool opens its own.
    if (!db->Connect(error)) {
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        error = "cannot connect to PostgreSQL at " + WithoutPassword(url) + ": " + error;
        return nullptr;
    }
    return db;
}

std::string CPostgresDatabase::WithoutPassword(const std::string& url)
{
    std::string out = url;
    const size_t scheme = out.find("://");
    const size_t userEnd = scheme == std::string::npos ? std::string::npos : out.find_first_of("@/?", scheme + 3);
    if (userEnd != std::string::npos && out[userEnd] == '@') {
        const size_t colon = out.find(':', scheme + 3);
        if (colon < userEnd) out.replace(colon + 1, userEnd - colon - 1, "***");
    }
    for (size_t at = out.find("password="); at != std::string::npos; at = out.find("password=", at + 1)) {
        const size_t begin = at + 9;
        // A value ends at & in a URL's query or at a space in key=value text, else at the end.
        const size_t end = out.find_first_of("& ", begin);
        out.replace(begin, (end == std::string::npos ? out.size() : end) - begin, "***");
    }
    return out;
}

std::unique_ptr<PgConnection> CPostgresDatabase::Connect(std::string& error) const
{
    try {
        return std::make_unique<PgConnection>(url_);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

// Called by a transaction's destructor; null tells the pool that the connection is gone, which
// frees its place under the cap.
void CPostgresDatabase::Release(std::unique_ptr<PgConnection> connection)
{
    pool_.Release(std::move(connection));
}

// Statements are prepared per connection, lazily: a fresh database has no tables to check
// them against until the migrations ran.
static bool Prepare(pqxx::connection& c)
{
    try {
        for (size_t i = 0; i < kStatementSql.size(); ++i)
            c.prepare(StatementName(i), kStatementSql[i]);
        c.prepare(kSaveResult, kSaveResultSql);
        c.prepare(kReadTourTable, kReadTourTableSql);
        return true;
    } catch (const std::exception&) {
        // Some statements may already be prepared by now, and preparing their names again would
        // fail. Begin therefore drops the connection instead of retrying on it.
        return false;
    }
}

std::unique_ptr<CDbTransaction> CPostgresDatabase::Begin(Mode mode)
{
    std::unique_ptr<PgConnection> c = pool_.Acquire();
    if (!c) return nullptr;
    try {
        if (c->prepared || (c->prepared = Prepare(c->c))) {
            // READ COMMITTED gives each statement a fresh snapshot, in a transaction or not,
            // so reads lose nothing by going without one.
            std::unique_ptr<pqxx::transaction_base> work;
            // Only Write needs BEGIN and an explicit commit. SingleWrite goes without, as its one
            // statement commits by itself.
            if (mode == Mode::Write) work = std::make_unique<pqxx::work>(c->c);
            else work = std::make_unique<pqxx::nontransaction>(c->c);
            return std::make_unique<CPostgresTransaction>(*this, std::move(c), std::move(work), mode);
        }
    } catch (const std::exception&) {
    }
    pool_.Release(nullptr);  // a connection that cannot start a transaction is dropped
    return nullptr;
}

// Replaces the base class's read and write with one statement. There is no Commit call: on a
// SingleWrite the statement has taken effect once it succeeds.
DbStatus CPostgresDatabase::SaveResult(const ResultRow& result)
{
    std::unique_ptr<CDbTransaction> txn = Begin(Mode::SingleWrite);
    if (!txn) return DbStatus::Failed;
    // The order is that of $1 to $6 in kSaveResultSql.
    const SqlValue params[] = {result.tourId, result.userId, int64_t{result.score}, result.days,
                               std::string_view(result.log), LogHash(result.log)};
    int64_t copies = 0;
    // Begin makes only CPostgresTransactions.
    const DbStatus s = static_cast<CPostgresTransaction&>(*txn).RunNamed(
        kSaveResult, params, [&](const CSqlRow& row) { copies = row.Int(0); });
    if (s != DbStatus::Ok) return s;
    return copies > 0 ? DbStatus::Duplicate : DbStatus::Ok;
}

// Brings the schema up to date in a single transaction. PostgreSQL rolls back schema changes too,
// so a failure at any migration leaves the database as it was before the call.
DbStatus CPostgresDatabase::Migrate(std::string& error)
{
    std::unique_ptr<PgConnection> c = pool_.Acquire();
    if (!c) {
        error = "cannot connect to the database";
        return DbStatus::Failed;
    }
    DbStatus status = DbStatus::Ok;
    try {
        pqxx::work w(c->c);
        // Taken before anything is read and held until the transaction ends. A second process
        // waits here, then sees the versions the first one committed and skips them.
        w.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        w.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        std::set<int> have;
        for (const pqxx::row& row : w.exec("SELECT version FROM schema_version"))
            have.insert(row[0].as<int>());
        // The set is sorted, so its last element is the highest version. With 6 as the latest
        // known, a recorded 7 is refused; the loop below then runs nothing and the commit is
        // skipped.
        if (!have.empty() && *have.rbegin() > LatestSchemaVersion()) {
            error = kNewerSchemaError;
            status = DbStatus::Failed;
        }
        for (const Migration& m : Migrations()) {
            // Each version is looked up by itself, not compared with the highest: a database that
            // has 1, 3 and 5 still gets 4 and 6.
            if (status != DbStatus::Ok || have.contains(m.version)) continue;
            for (const std::string& sql :
                 MigrationStatements(m, "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"))
                w.exec(sql);
            // Recorded in the same transaction as its statements, so a version is never marked as
            // done without its changes.
            w.exec_params("INSERT INTO schema_version VALUES ($1)", m.version);
        }
        if (status == DbStatus::Ok) w.commit();
    } catch (const std::exception& e) {
        error = e.what();
        c.reset();  // its state is unknown
        status = DbStatus::Failed;
    }
    // Reached on success and on failure alike, so the place taken by Acquire is given back either
    // way; after an exception `c` is null and the pool counts one connection fewer.
    pool_.Release(std::move(c));
    return status;
}
