#include "platform/store/StoreTransaction.h"

#include "platform/store/SqliteStore.h"
#include "platform/store/Store.h"

namespace platform {

StoreTransaction::StoreTransaction() : StoreTransaction(CurrentStore()) {}

StoreTransaction::StoreTransaction(CSqliteStore* store)
    : store_(store != nullptr && store->EnterScope() ? store : nullptr)
{
}

StoreTransaction::~StoreTransaction()
{
    if (Active()) store_->LeaveScope(false);
}

bool StoreTransaction::Commit()
{
    if (!Active()) return false;
    ended_ = true;
    return store_->LeaveScope(true);
}

}  // namespace platform
