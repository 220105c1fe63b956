#pragma once
// StoreTransaction: a scope in which several store writes happen as one.
//
// Contract:
// - Construction begins a transaction on the store (the process-wide one by default); Commit
//   ends it; a scope destroyed without Commit rolls back everything written in it.
// - A scope opened while another is open joins it: nothing is written until the outermost scope
//   commits, and an inner scope that ends uncommitted (a routine that failed half-way) makes
//   the outermost Commit roll back and answer false. So every routine is atomic on its own, and
//   a caller can make a whole record atomic by wrapping the routine calls in one scope.
// - Scopes nest strictly (last opened, first ended) and stay on one thread.
// - Commit answers false when there is no store, the transaction could not begin, the scope is
//   doomed or the commit itself fails; then nothing of the transaction is kept. A scope whose
//   transaction could not begin makes the writes inside it fail.
namespace platform {

class CSqliteStore;

class StoreTransaction {
public:
    StoreTransaction();
    explicit StoreTransaction(CSqliteStore* store);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // True while the scope holds a transaction that can still commit.
    bool Active() const;
    bool Commit();

private:
    CSqliteStore* store_;
    bool ended_ = false;
};

}  // namespace platform
