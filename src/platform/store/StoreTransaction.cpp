/*
 * Ties a store scope to an object's lifetime: Commit or else the destructor leaves it once.
 */
#include "platform/store/StoreTransaction.h"

#include "platform/store/SqliteStore.h"
#include "platform/store/Store.h"

namespace platform {

StoreTransaction::StoreTransaction() : StoreTransaction(CurrentStore()) {}

StoreTransaction::StoreTransaction(CSqliteStore* store) : store_(store)
{
    if (store_ != nullptr) store_->EnterScope();
}

StoreTransaction::~StoreTransaction()
{
    if (store_ != nullptr && !ended_) store_->LeaveScope(false);
}

bool StoreTransaction::Active() const { return store_ != nullptr && !ended_ && !store_->Doomed(); }

bool StoreTransaction::Commit()
{
    if (store_ == nullptr || ended_) return false;
    // Set before leaving, so that even after a failed commit the destructor doesn't call
    // LeaveScope again.
    ended_ = true;
    return store_->LeaveScope(true);
}

}  // namespace platform
