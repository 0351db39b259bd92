/*
 * Each step after the temporary file exists feeds one flag, so a first failure skips the later
 * steps except close, and the leftover is unlinked.
 */
#include "Testing/AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteFileAtomically(const std::string& path, const std::string& contents, mode_t mode)
{
    std::string temporary = path + ".XXXXXX";
    // Close-on-exec: a child forked by another thread meanwhile must not keep the file open.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    const char* data = contents.data();
    size_t left = contents.size();
    while (ok && left > 0)
    {
        const ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
        {
            data += written;
            left -= static_cast<size_t>(written);
        }
    }
    // mkostemp creates the file with mode 0600, and fchmod, unlike open, ignores the umask.
    ok = ok && fchmod(fd, mode) == 0;
    // close stands first so that an earlier failure cannot skip it and leak the descriptor.
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}
