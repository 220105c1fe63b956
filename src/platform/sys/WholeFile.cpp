/*
 * Writes a buffer to a path and, when a write or the close fails, deletes the regular file it was
 * filling. WriteAll loops over partial writes and leaves the cause in errno, which WriteWholeFile
 * turns into the reason text.
 */
#include "platform/sys/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the message.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& reason)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Asked of the open descriptor, before anything can fail; if fstat itself fails, nothing is
    // removed later.
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bool ok = WriteAll(fd, static_cast<const char*>(data), size);
    // Saved at once, because close may overwrite errno.
    int error = errno;
    // Some file systems report a failed write only at close.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) return true;
    reason = "cannot write " + path + ": " + std::strerror(error);
    if (regular) unlink(path.c_str());
    return false;
}

}  // namespace platform
