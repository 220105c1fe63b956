#pragma once
// Files for the targets that go through the game's own file loaders: one folder per fuzzing
// process (in memory when /dev/shm is there), and reading and writing whole files.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzzfiles {

inline std::string& FolderPath()
{
    static std::string path;
    return path;
}

// Made at the first call and removed when the process exits (a crash leaves it for the system).
inline const std::string& Folder()
{
    std::string& path = FolderPath();
    if (path.empty()) {
        path = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/quillo-fuzz-XXXXXX");
        if (mkdtemp(path.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FolderPath(), ignored);
        });
    }
    return path;
}

inline void Write(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

inline void Write(const std::string& path, const std::string& bytes)
{
    Write(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The file's bytes; "(none)" when it does not exist.
inline std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(none)";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes `length` bytes (fewer at the end) from the front of the input.
inline std::string Take(const uint8_t*& data, size_t& size, size_t length)
{
    length = length < size ? length : size;
    std::string part(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
    return part;
}

}  // namespace fuzzfiles
