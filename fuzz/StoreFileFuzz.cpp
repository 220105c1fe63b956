// The store's open path on damaged files: the bytes of a store file and, when given, of the
// write-ahead log beside it, opened as the game opens its store; an opened store is then read by
// the game's loaders, written, and must open again; a refused one must have left both files
// exactly as they were. Input: flags (1 byte; bit 0: a log follows), the file's length (3 bytes,
// little-endian), the file, then the log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzFiles.h"
#include "core/RegistryStore.h"
#include "platform/store/Store.h"
#include "screens/Settings.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"

namespace {

void ReadAndWriteLikeTheGame()
{
    LoadSettings();
    CTournamentList list;
    if (list.OpenCurrentTournament() == nullptr) std::abort();
    for (int i = 0; i < list.Count(); ++i) {
        CScoreTable table;
        table.LoadScores(*list.At(i));
        table.InsertScore(std::make_unique<ScoreRecord>(ScoreRecord{77, 0, CWString(u"Fuzz"), CWString(), CWString()}));
        table.SaveScores();
    }
    RegistryKey app;
    OpenAppKey(app);
    WriteDword(app, u"SOUND_VOLUME", 42);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const bool withLog = (data[0] & 1) != 0;
    const size_t fileBytes = data[1] | data[2] << 8 | data[3] << 16;
    data += 4;
    size -= 4;
    const std::string file = fuzzfiles::Take(data, size, fileBytes);
    const std::string log = fuzzfiles::Take(data, size, size);

    const std::string path = fuzzfiles::Folder() + "/registry.sqlite";
    for (const char* suffix : {"-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix);
    fuzzfiles::Write(path, file);
    if (withLog) fuzzfiles::Write(path + "-wal", log);

    currentTournamentId = 0;
    std::string message;
    if (!platform::OpenStore(path, message)) {
        platform::CloseStore();
        if (fuzzfiles::Read(path) != file) std::abort();
        if (fuzzfiles::Read(path + "-wal") != (withLog ? log : "(none)")) std::abort();
        if (std::filesystem::exists(path + "-shm") || std::filesystem::exists(path + "-journal")) std::abort();
        return 0;
    }
    ReadAndWriteLikeTheGame();
    platform::CloseStore();
    // What the store wrote itself it must be able to open again.
    if (!platform::OpenStore(path, message)) std::abort();
    platform::CloseStore();
    return 0;
}
