#include "platform/store/SqliteStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <utility>

#include "platform/store/StoreSeal.h"

namespace platform {
namespace {

// "Quil": marks the file as ours, so a foreign database is never mistaken for a store.
constexpr int32_t kApplicationId = 0x5175696C;
// 2 added the seal; a store of version 1 gets one at its first open.
constexpr int32_t kSchemaVersion = 2;
// Every SQLite file starts with a header of this size; anything shorter is no database at all.
constexpr int64_t kDatabaseHeaderBytes = 100;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS registry_keys ("
    " id INTEGER PRIMARY KEY,"
    " root INTEGER NOT NULL,"
    " path TEXT NOT NULL COLLATE NOCASE,"
    " parent INTEGER,"
    " name TEXT NOT NULL,"
    " UNIQUE (root, path));"
    "CREATE INDEX IF NOT EXISTS registry_keys_by_parent ON registry_keys (parent, id);"
    "CREATE TABLE IF NOT EXISTS registry_values ("
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY (key, name)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS store_seal ("
    " id INTEGER PRIMARY KEY CHECK (id = 1),"
    " seal BLOB NOT NULL);"
    "PRAGMA application_id = 1366649196;"
    "PRAGMA user_version = 2;";
static_assert(kApplicationId == 1366649196, "kSchema repeats the application id");
static_assert(kSchemaVersion == 2, "kSchema repeats the schema version");

enum StatementId {
    kFindKey,
    kInsertKey,
    kReadValue,
    kWriteValue,
    kSubkeyName,
    kHasSubkey,
    kDeleteValues,
    kDeleteKey,
    kWriteSeal,
    kBegin,
    kCommit,
    kRollback,
    kStatementCount
};

constexpr const char* kStatementText[kStatementCount] = {
    "SELECT id FROM registry_keys WHERE root = ?1 AND path = ?2",
    "INSERT INTO registry_keys (root, path, parent, name) VALUES (?1, ?2, ?3, ?4)",
    "SELECT v.data FROM registry_values v JOIN registry_keys k ON v.key = k.id"
    " WHERE k.root = ?1 AND k.path = ?2 AND v.name = ?3",
    "INSERT INTO registry_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data",
    "SELECT c.name FROM registry_keys c JOIN registry_keys p ON c.parent = p.id"
    " WHERE p.root = ?1 AND p.path = ?2 ORDER BY c.id LIMIT 1 OFFSET ?3",
    "SELECT 1 FROM registry_keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM registry_values WHERE key = ?1",
    "DELETE FROM registry_keys WHERE id = ?1",
    "UPDATE store_seal SET seal = ?1 WHERE id = 1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

// One use of a prepared statement: binds, steps, and resets it when the use ends. Bound text
// is not copied, so the bound strings must outlive the use.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    StatementUse& Int(int index, int64_t value)
    {
        ok_ = ok_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
        return *this;
    }
    StatementUse& Null(int index)
    {
        ok_ = ok_ && sqlite3_bind_null(stmt_, index) == SQLITE_OK;
        return *this;
    }
    StatementUse& Text(int index, const std::string& text)
    {
        ok_ = ok_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                       SQLITE_STATIC) == SQLITE_OK;
        return *this;
    }
    StatementUse& Blob(int index, const std::vector<uint8_t>& data)
    {
        // An empty vector has no data pointer, and a null blob would bind NULL.
        const int rc = data.empty()
                           ? sqlite3_bind_zeroblob(stmt_, index, 0)
                           : sqlite3_bind_blob(stmt_, index, data.data(),
                                               static_cast<int>(data.size()), SQLITE_STATIC);
        ok_ = ok_ && rc == SQLITE_OK;
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    bool Done() { return Step() == SQLITE_DONE; }
    sqlite3_stmt* Raw() const { return stmt_; }

private:
    sqlite3_stmt* stmt_;
    bool ok_ = true;
};

bool ValidPath(const std::string& path)
{
    if (path.empty() || path.front() == '\\' || path.back() == '\\') return false;
    return path.find("\\\\") == std::string::npos;
}

enum class FileState { Missing, Empty, Ours, Unusable };

// What the inspection learnt about the file, without its logs.
struct FileFacts {
    FileState state = FileState::Missing;
    bool sealed = false;
    StoreSeal seal;
    uint32_t pageSize = 0;
};

// A read-only URI that reads the file alone: "immutable" neither replays a log beside it nor
// creates the -shm and -wal files SQLite would otherwise add (next to what may be another
// program's database).
std::string InspectionUri(const std::string& path)
{
    std::string uri = "file:";
    for (const char ch : path) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '%' || ch == '?' || ch == '#' || byte < 0x20 || byte >= 0x7F) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        } else {
            uri += ch;
        }
    }
    return uri + "?immutable=1";
}

// One row of one statement; false when there is none or it fails.
bool QueryRow(sqlite3* db, const char* sql, sqlite3_stmt*& stmt, int& rc)
{
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    return rc == SQLITE_ROW;
}

bool ReadSealRow(sqlite3* db, StoreSeal& seal)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = 0;
    bool ok = QueryRow(db, "SELECT seal FROM store_seal WHERE id = 1", stmt, rc) &&
              seal.Decode(static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
    return ok;
}

// Sorts a database file into empty, ours or unusable by its header and schema.
void InspectDatabase(sqlite3* db, FileFacts& facts, std::string& why)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = 0;
    facts.state = FileState::Unusable;
    if (QueryRow(db,
                 "SELECT (SELECT application_id FROM pragma_application_id),"
                 " (SELECT user_version FROM pragma_user_version),"
                 " (SELECT count(*) FROM sqlite_schema),"
                 " (SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND"
                 "  name IN ('registry_keys', 'registry_values')),"
                 " (SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'store_seal'),"
                 " (SELECT page_size FROM pragma_page_size)",
                 stmt, rc)) {
        const int64_t appId = sqlite3_column_int64(stmt, 0);
        const int64_t version = sqlite3_column_int64(stmt, 1);
        const int64_t objects = sqlite3_column_int64(stmt, 2);
        const int64_t ourTables = sqlite3_column_int64(stmt, 3);
        const bool sealTable = sqlite3_column_int64(stmt, 4) == 1;
        facts.pageSize = static_cast<uint32_t>(sqlite3_column_int64(stmt, 5));
        if (appId == 0 && version == 0 && objects == 0) facts.state = FileState::Empty;
        else if (appId != kApplicationId) why = "it is a database of another program";
        else if (version > kSchemaVersion) why = "it was written by a newer version";
        else if (ourTables != 2 || sealTable != (version == kSchemaVersion) || version < 1) why = "its tables are damaged";
        else if (sealTable && !(facts.sealed = ReadSealRow(db, facts.seal))) why = "its seal is damaged";
        else facts.state = FileState::Ours;
    } else if (rc == SQLITE_NOTADB) {
        why = "it is not an SQLite database";
    } else {
        why = std::string("it cannot be read (") + sqlite3_errmsg(db) + ")";
    }
    sqlite3_finalize(stmt);
}

// A store in WAL mode never has a rollback journal of its own, and its log must carry its seal:
// anything else SQLite would replay into the file is another file's.
bool JournalsBelong(const std::string& path, const FileFacts& facts, std::string& why)
{
    struct stat journal {};
    if (stat((path + "-journal").c_str(), &journal) == 0 && (!S_ISREG(journal.st_mode) || journal.st_size > 0)) {
        why = "a rollback journal beside it does not belong to it";
        return false;
    }
    return CheckWriteAheadLog(path + "-wal", facts.sealed ? &facts.seal : nullptr, facts.pageSize, why) !=
           LogVerdict::kForeign;
}

// Looks at the file and its logs without writing to either. For Unusable, `why` says what is
// wrong.
FileFacts InspectFile(const std::string& path, std::string& why)
{
    FileFacts facts;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        facts.state = FileState::Missing;
    } else if (!S_ISREG(info.st_mode)) {
        why = "it is not a regular file";
        facts.state = FileState::Unusable;
    } else if (info.st_size == 0) {
        facts.state = FileState::Empty;
    } else if (info.st_size < kDatabaseHeaderBytes) {
        why = "it is too short to be a store (" + std::to_string(info.st_size) + " bytes)";
        facts.state = FileState::Unusable;
    } else {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(InspectionUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
            SQLITE_OK) {
            InspectDatabase(db, facts, why);
        } else {
            why = std::string("it cannot be read (") + (db ? sqlite3_errmsg(db) : "out of memory") + ")";
            facts.state = FileState::Unusable;
        }
        sqlite3_close(db);
    }
    if (facts.state != FileState::Unusable && !JournalsBelong(path, facts, why)) facts.state = FileState::Unusable;
    return facts;
}

// A damaged page would make later reads fail, and a caller taking that for "nothing stored"
// would write over what is there. The full check also compares every index with its table,
// which the quick one does not; it runs once per start.
bool PagesDamaged(sqlite3* db, std::string& why)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = 0;
    const bool row = QueryRow(db, "PRAGMA integrity_check(1)", stmt, rc);
    const auto* verdict = row ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : nullptr;
    const bool damaged = verdict == nullptr || std::string(verdict) != "ok";
    if (damaged) {
        // The report may run over several lines; the message is one.
        std::string detail = verdict ? verdict : sqlite3_errmsg(db);
        detail = detail.substr(0, detail.find('\n'));
        why = "its pages are damaged (" + detail + ")";
    }
    sqlite3_finalize(stmt);
    return damaged;
}

// The files SQLite may create for a database; an open that fails removes those it added, so a
// store that could not be made leaves nothing behind (a full disk leaves a 0-byte file).
class NewFiles {
public:
    explicit NewFiles(const std::string& path)
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            struct stat info {};
            if (stat((path + suffix).c_str(), &info) != 0) added_.push_back(path + suffix);
        }
    }
    void Remove() const
    {
        for (const std::string& file : added_) unlink(file.c_str());
    }

private:
    std::vector<std::string> added_;
};

bool Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool UseWal(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = 0;
    bool wal = false;
    if (QueryRow(db, "PRAGMA journal_mode = WAL", stmt, rc)) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        wal = mode != nullptr && std::string(mode) == "wal";
    }
    sqlite3_finalize(stmt);
    // A killed process loses no committed transaction with NORMAL; only a power cut can.
    return wal && Exec(db, "PRAGMA synchronous = NORMAL");
}

// A write lock proves the file, its log and its shared memory can all be written: SQLite opens a
// file it may not write read-only without a word, and a -shm it cannot map makes it read-only too.
bool CanWrite(sqlite3* db, std::string& why)
{
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "it cannot be written (the file is read-only)";
        return false;
    }
    if (Exec(db, "BEGIN IMMEDIATE") && Exec(db, "ROLLBACK")) return true;
    why = std::string("it cannot be written (") + sqlite3_errmsg(db) + ")";
    return false;
}

// Creates the schema, or brings a store of version 1 up to date, with a new seal.
bool CreateSchema(sqlite3* db, const StoreSeal& seal)
{
    if (!Exec(db, "BEGIN IMMEDIATE")) return false;
    sqlite3_stmt* stmt = nullptr;
    const std::vector<uint8_t> bytes = seal.Encode();
    bool ok = Exec(db, kSchema) &&
              sqlite3_prepare_v2(db, "INSERT INTO store_seal (id, seal) VALUES (1, ?1)", -1, &stmt, nullptr) ==
                  SQLITE_OK &&
              sqlite3_bind_blob(stmt, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    if (ok && Exec(db, "COMMIT")) return true;
    Exec(db, "ROLLBACK");
    return false;
}

}  // namespace

// Opening

std::unique_ptr<CSqliteStore> CSqliteStore::OpenFile(const std::string& path, std::string& message)
{
    std::string why;
    const FileFacts facts = InspectFile(path, why);
    if (facts.state == FileState::Unusable) {
        message = why;
        return nullptr;
    }
    const NewFiles added(path);
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        message = std::string("it cannot be opened (") + (db ? sqlite3_errmsg(db) : "out of memory") + ")";
        sqlite3_close(db);
        added.Remove();
        return nullptr;
    }
    // Until the store has proved sound, closing it must not move its log into the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::unique_ptr<CSqliteStore> store(new CSqliteStore(db, path));
    sqlite3_busy_timeout(db, 5000);
    if (!store->Start(facts.state == FileState::Ours, message)) {
        store.reset();
        added.Remove();
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return store;
}

bool CSqliteStore::Start(bool existing, std::string& why)
{
    if (!CanWrite(db_, why) || (existing && PagesDamaged(db_, why))) return false;
    // The check read every page; the game needs few of them.
    sqlite3_db_release_memory(db_);
    if (!UseWal(db_)) {
        why = std::string("it cannot be written (") + sqlite3_errmsg(db_) + ")";
        return false;
    }
    if (!ReadSealRow(db_, seal_)) {
        seal_ = StoreSeal::Make();
        // A new store moves its first transaction into the file at once, so that the file holds
        // the seal any later log must carry.
        if (!CreateSchema(db_, seal_) || !Exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)")) {
            why = std::string("it cannot be written (") + sqlite3_errmsg(db_) + ")";
            return false;
        }
    }
    if (!Prepare()) {
        why = std::string("it cannot be used (") + sqlite3_errmsg(db_) + ")";
        return false;
    }
    return true;
}

std::unique_ptr<CSqliteStore> CSqliteStore::OpenMemory()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<CSqliteStore> store(new CSqliteStore(db, "(memory)"));
    store->seal_ = StoreSeal::Make();
    if (!CreateSchema(db, store->seal_) || !store->Prepare()) return nullptr;
    return store;
}

CSqliteStore::CSqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

CSqliteStore::~CSqliteStore()
{
    assert(depth_ == 0 && "store closed inside a transaction scope");
    for (sqlite3_stmt* stmt : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

bool CSqliteStore::Prepare()
{
    statements_.assign(kStatementCount, nullptr);
    for (int i = 0; i < kStatementCount; ++i) {
        if (sqlite3_prepare_v3(db_, kStatementText[i], -1, SQLITE_PREPARE_PERSISTENT,
                               &statements_[i], nullptr) != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

// Keys and values

bool CSqliteStore::FindKey(uint32_t root, const std::string& path, int64_t& id)
{
    if (!ValidPath(path)) return false;
    StatementUse use(Statement(kFindKey));
    if (Checked(use.Int(1, root).Text(2, path).Step(), Access::kRead) != SQLITE_ROW) return false;
    id = sqlite3_column_int64(use.Raw(), 0);
    return true;
}

bool CSqliteStore::CreateKey(uint32_t root, const std::string& path, int64_t& id)
{
    if (!ValidPath(path) || !Writable()) return false;
    if (FindKey(root, path, id)) return true;  // the usual case: no walk down the parents
    int64_t parent = 0;
    bool topLevel = true;
    for (size_t start = 0;; ) {
        const size_t end = path.find('\\', start);
        const std::string prefix = path.substr(0, end);
        int64_t key = 0;
        if (!FindKey(root, prefix, key)) {
            const std::string name = path.substr(start, end == std::string::npos ? end : end - start);
            StatementUse use(Statement(kInsertKey));
            use.Int(1, root).Text(2, prefix).Text(4, name);
            topLevel ? use.Null(3) : use.Int(3, parent);
            if (Checked(use.Step(), Access::kWrite) != SQLITE_DONE) return false;
            key = sqlite3_last_insert_rowid(db_);
        }
        parent = key;
        topLevel = false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    id = parent;
    return true;
}

bool CSqliteStore::ReadValue(uint32_t root, const std::string& path, const std::string& name,
                             std::vector<uint8_t>& data)
{
    if (!ValidPath(path)) return false;
    StatementUse use(Statement(kReadValue));
    if (Checked(use.Int(1, root).Text(2, path).Text(3, name).Step(), Access::kRead) != SQLITE_ROW) return false;
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(use.Raw(), 0));
    const int size = sqlite3_column_bytes(use.Raw(), 0);
    data.assign(bytes, bytes + (bytes ? size : 0));
    return true;
}

bool CSqliteStore::WriteValue(int64_t keyId, const std::string& name, uint32_t type,
                              const std::vector<uint8_t>& data)
{
    if (!Writable()) return false;
    StatementUse use(Statement(kWriteValue));
    return Checked(use.Int(1, keyId).Text(2, name).Int(3, type).Blob(4, data).Step(), Access::kWrite) == SQLITE_DONE;
}

bool CSqliteStore::SubkeyName(uint32_t root, const std::string& path, int32_t index, std::string& name)
{
    if (!ValidPath(path) || index < 0) return false;
    StatementUse use(Statement(kSubkeyName));
    if (Checked(use.Int(1, root).Text(2, path).Int(3, index).Step(), Access::kRead) != SQLITE_ROW) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.Raw(), 0));
    name.assign(text ? text : "");
    return true;
}

bool CSqliteStore::DeleteEmptyKey(uint32_t root, const std::string& path)
{
    if (!Writable()) return false;
    int64_t id = 0;
    if (!FindKey(root, path, id)) return false;
    {
        StatementUse use(Statement(kHasSubkey));
        if (Checked(use.Int(1, id).Step(), Access::kRead) != SQLITE_DONE) return false;
    }
    StatementUse values(Statement(kDeleteValues));
    if (Checked(values.Int(1, id).Step(), Access::kWrite) != SQLITE_DONE) return false;
    StatementUse key(Statement(kDeleteKey));
    return Checked(key.Int(1, id).Step(), Access::kWrite) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

// Transaction scopes

bool CSqliteStore::Writable() const
{
    // If SQLite ended the transaction after an error, writing on in autocommit mode would
    // store half a record.
    return depth_ > 0 && !doomed_ && !faulted_ && !sqlite3_get_autocommit(db_);
}

int CSqliteStore::Checked(int rc, Access access)
{
    if (rc == SQLITE_ROW || rc == SQLITE_DONE || faulted_) return rc;
    // A refused write (a constraint, a full disk) leaves the file sound; a failed read or a
    // damaged page does not say what is stored.
    const int primary = rc & 0xFF;
    const bool damage = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    if (!damage && access == Access::kWrite) {
        WriteFailed(rc);
        return rc;
    }
    faulted_ = true;
    std::fprintf(stderr, "quillo: the store %s cannot be read (%s); nothing more is written to it\n",
                 path_.c_str(), sqlite3_errstr(rc));
    return rc;
}

void CSqliteStore::WriteFailed(int rc)
{
    if (writeFailed_ || faulted_) return;
    writeFailed_ = true;
    // SQLite's own message is the more precise one (a trigger's text, the file it failed on),
    // when it belongs to this failure.
    const char* reason = (sqlite3_extended_errcode(db_) & 0xFF) == (rc & 0xFF) ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    std::fprintf(stderr, "quillo: cannot save to the store %s (%s); playing on with what is in memory\n",
                 path_.c_str(), reason);
}

int CSqliteStore::Step(int which)
{
    StatementUse use(Statement(which));
    const int rc = use.Step();
    if (rc != SQLITE_DONE) WriteFailed(rc);
    return rc;
}

bool CSqliteStore::EnterScope()
{
    // A transaction that cannot begin still counts as a scope, doomed from the start: the
    // routines called inside it must fail rather than commit one by one.
    if (depth_ == 0) {
        doomed_ = Step(kBegin) != SQLITE_DONE;
        changesAtBegin_ = sqlite3_total_changes64(db_);
    }
    ++depth_;
    return !doomed_;
}

bool CSqliteStore::Seal()
{
    StoreSeal next = seal_;
    ++next.serial;
    const std::vector<uint8_t> bytes = next.Encode();
    StatementUse use(Statement(kWriteSeal));
    const int rc = use.Blob(1, bytes).Step();
    if (rc != SQLITE_DONE || sqlite3_changes(db_) != 1) {
        WriteFailed(rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
        return false;
    }
    return true;
}

bool CSqliteStore::LeaveScope(bool commit)
{
    assert(depth_ > 0 && "LeaveScope without EnterScope");
    if (!commit) doomed_ = true;
    if (--depth_ > 0) return !doomed_;
    // Every transaction that writes carries the seal, so the log shows which store it belongs
    // to; one that only read leaves the file alone.
    const bool wrote = sqlite3_total_changes64(db_) != changesAtBegin_;
    const bool ok = !doomed_ && !faulted_ && !sqlite3_get_autocommit(db_) && (!wrote || Seal()) &&
                    Step(kCommit) == SQLITE_DONE;
    if (ok && wrote) ++seal_.serial;
    // A failed COMMIT can leave the transaction open; an error inside it may have closed it.
    if (!sqlite3_get_autocommit(db_)) Step(kRollback);
    doomed_ = false;
    return ok;
}

}  // namespace platform
