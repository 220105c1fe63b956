#pragma once
// The process-wide store behind the registry routines.
//
// Contract:
// - OpenStore opens (or creates, with its directory) the store file at `path` and answers true.
//   When the file cannot be used (not an SQLite database, another program's database, a newer
//   version's, unreadable or unwritable) it leaves the file exactly as it was, opens an empty
//   store in memory instead so the game runs with defaults, fills `message` with one line
//   saying what happened, and answers false. `message` is cleared on success.
// - Opening again closes the previous store first. CloseStore closes it; afterwards, until the
//   next OpenStore, every registry routine answers false.
// - Not to be called while a StoreTransaction is open.
#include <string>

namespace platform {

class CSqliteStore;

bool OpenStore(const std::string& path, std::string& message);
void CloseStore();
// The open store, or null.
CSqliteStore* CurrentStore();

}  // namespace platform
