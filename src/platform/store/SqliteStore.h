#pragma once
// CSqliteStore: the registry kept in one SQLite database.
//
// Contract:
// - Keys are rows named by (root, full path below the root, backslash separated, UTF-8); each
//   knows its parent, so subkeys enumerate in the order they were created. Paths and value
//   names compare case-insensitively for ASCII letters, as the registry does; other letters are
//   compared exactly.
// - Values are (key, name, type, data) with data exactly as the registry holds it.
// - Key paths with an empty component ("", "a\\b", "a\") name no key: every call on them fails.
// - OpenFile never writes to a file that is not an empty database or a store of ours: it
//   inspects the file and its logs read-only first (a write-ahead log must carry the store's
//   seal, see StoreSeal.h; a rollback journal is never ours), then opens it for writing (WAL
//   journal) or not at all, and runs the full integrity check before anything is written.
// - The first write that fails (a full disk, a refusing trigger, a lost lock) is said on
//   stderr, once per store, with the file and SQLite's reason; the write answers false.
// - The key and value calls do one statement each or, for CreateKey/DeleteEmptyKey, several
//   that the caller groups in a StoreTransaction. Every statement binds its parameters.
// - One thread at a time (the routines are called from screen code only).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/StoreSeal.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class CSqliteStore {
public:
    // Null when the file cannot be used; then `message` says why in one line.
    static std::unique_ptr<CSqliteStore> OpenFile(const std::string& path, std::string& message);
    static std::unique_ptr<CSqliteStore> OpenMemory();
    ~CSqliteStore();
    CSqliteStore(const CSqliteStore&) = delete;
    CSqliteStore& operator=(const CSqliteStore&) = delete;

    bool FindKey(uint32_t root, const std::string& path, int64_t& id);
    // Creates the key and any missing parents; the id of the key either way.
    bool CreateKey(uint32_t root, const std::string& path, int64_t& id);
    bool ReadValue(uint32_t root, const std::string& path, const std::string& name,
                   std::vector<uint8_t>& data);
    bool WriteValue(int64_t keyId, const std::string& name, uint32_t type,
                    const std::vector<uint8_t>& data);
    bool SubkeyName(uint32_t root, const std::string& path, int32_t index, std::string& name);
    // Deletes a key without subkeys, and its values.
    bool DeleteEmptyKey(uint32_t root, const std::string& path);

    // Transaction scopes (see StoreTransaction): the outermost begins and ends the SQLite
    // transaction; inner scopes join it, and one that ends uncommitted dooms the whole.
    // EnterScope answers false when the scope is doomed (the transaction could not begin, or an
    // inner scope failed); it must be paired with LeaveScope either way.
    bool EnterScope();
    bool LeaveScope(bool commit);
    bool InScope() const { return depth_ > 0; }
    bool Doomed() const { return doomed_; }

    // True once a read failed or a damaged page showed: what is stored is unknown, so from then
    // on every write fails (a caller must not take a failed read for "nothing stored" and write
    // over the record). Said once on stderr.
    bool Faulted() const { return faulted_; }

    // The connection itself, for tests and diagnostics.
    sqlite3* Handle() const { return db_; }

private:
    enum class Access { kRead, kWrite };

    CSqliteStore(sqlite3* db, std::string path);
    // After the connection opened: the file proves writable and (when it held a store) sound,
    // and gets the schema and a seal when it has none. False with the reason.
    bool Start(bool existing, std::string& why);
    bool Prepare();
    // Writes happen only inside a scope whose transaction is still open.
    bool Writable() const;
    sqlite3_stmt* Statement(int which) const { return statements_[which]; }
    // Passes a step's result on, latching the fault state when it shows one.
    int Checked(int rc, Access access);
    // Says the first failed write of the store on stderr.
    void WriteFailed(int rc);
    // Steps a statement without parameters; a result other than SQLITE_DONE is a failed write.
    int Step(int which);
    // Writes the next serial into the open transaction.
    bool Seal();

    sqlite3* db_;
    std::string path_;
    std::vector<sqlite3_stmt*> statements_;
    int32_t depth_ = 0;
    bool doomed_ = false;
    bool faulted_ = false;
    bool writeFailed_ = false;
    int64_t changesAtBegin_ = 0;
    StoreSeal seal_;
};

}  // namespace platform
