/*
 * Keeps the process-wide store and swaps it on each open, falling back to an empty in-memory store
 * when the file is unusable.
 */
#include "platform/store/Store.h"

#include <filesystem>
#include <memory>

#include "platform/store/SqliteStore.h"
#include "platform/sys/MadeFolders.h"

namespace platform {
namespace {

std::unique_ptr<CSqliteStore> currentStore;

bool OpenInMemory(const std::string& path, const std::string& why, std::string& message)
{
    message = "Cannot use the store " + path + ": " + why +
              "; playing with default settings, the file is left as it is.";
    currentStore = CSqliteStore::OpenMemory();
    return false;
}

}  // namespace

bool OpenStore(const std::string& path, std::string& message)
{
    // Releases the old connection before OpenFile runs, so reopening the same path never has two
    // connections at once.
    CloseStore();
    message.clear();
    if (path.empty()) return OpenInMemory("(none)", "no path was given", message);
    CMadeFolders made;
    if (std::error_code error; !made.Make(std::filesystem::path(path).parent_path(), error)) {
        // Make can fail half-way, with some parents already created.
        made.RemoveEmpty();
        return OpenInMemory(path, "its folder cannot be created (" + error.message() + ")", message);
    }
    std::string why;
    currentStore = CSqliteStore::OpenFile(path, why);
    if (!currentStore) {
        // Removes just the folders made by this call, deepest first; one that isn't empty stays.
        made.RemoveEmpty();
        return OpenInMemory(path, why, message);
    }
    return true;
}

void CloseStore() { currentStore.reset(); }

CSqliteStore* CurrentStore() { return currentStore.get(); }

}  // namespace platform
