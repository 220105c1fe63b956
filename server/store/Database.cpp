/*
 * Picks the storage engine from a URL's prefix and supplies the engine-neutral way to save a
 * result. SaveResult first looks for a copied log in a read of its own, then writes in a separate
 * transaction. The read ends when FindCopy returns, so a save never holds two transactions at
 * once.
 */
#include "store/Database.h"

#include "store/PostgresDatabase.h"
#include "store/SqliteDatabase.h"

std::unique_ptr<CDatabase> OpenDatabase(const std::string& url, std::string& error)
{
    constexpr std::string_view kSqlite = "sqlite:";
    if (url.starts_with(kSqlite)) {
        std::string path = url.substr(kSqlite.size());
        if (path.empty()) {
            error = "the sqlite: URL names no file";
            return nullptr;
        }
        return CSqliteDatabase::Open(path, error);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
        return CPostgresDatabase::Open(url, error);
    // The rejected URL may still carry a password, so it is masked before it reaches the message.
    error = "unknown database URL " + CPostgresDatabase::WithoutPassword(url) +
            " (use sqlite:PATH, postgresql://... or postgres://...)";
    return nullptr;
}

DbStatus CDatabase::FindCopy(const ResultRow& result)
{
    std::unique_ptr<CDbTransaction> read = Begin(Mode::Read);
    if (!read) return DbStatus::Failed;
    const DbStatus copied = read->FindLogOfOther(result.tourId, result.userId, result.log);
    return copied == DbStatus::Ok ? DbStatus::Duplicate : copied;
}

DbStatus CDatabase::SaveResult(const ResultRow& result)
{
    // Only NotFound lets the write go ahead; Duplicate and Failed are the final answer.
    if (const DbStatus copied = FindCopy(result); copied != DbStatus::NotFound) return copied;
    return WriteBest(result);
}

DbStatus CDatabase::WriteBest(const ResultRow& result)
{
    std::unique_ptr<CDbTransaction> txn = Begin(Mode::SingleWrite);
    if (!txn) return DbStatus::Failed;
    const DbStatus saved = txn->SaveBestResult(result);
    return saved == DbStatus::Ok ? txn->Commit() : saved;
}

void CDatabase::SaveResultAsync(ResultRow result, Saved saved) { saved(SaveResult(result)); }
