/*
 * Reads a whole regular file into a string, with a size limit checked before memory is reserved;
 * on failure the content is empty and the reason goes to error if the caller gave one.
 */
#include "Files/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile
{
bool Read(const std::string& path, size_t maxBytes, std::string& content, std::string* error)
{
    content.clear();
    std::string why;
    // O_NONBLOCK so that opening a FIFO cannot hang; the type is checked on the open descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
    {
        if (error != nullptr)
            *error = std::strerror(errno);
        return false;
    }
    struct stat st;
    // The first failing check sets why, which serves as both message and failure flag from here
    // on.
    if (::fstat(fd, &st) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        why = "not a regular file";
    else if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        why = "file larger than " + std::to_string(maxBytes) + " bytes";
    if (why.empty())
    {
        content.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < content.size())
        {
            const ssize_t n = ::read(fd, &content[done], content.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                why = std::strerror(errno);
            // A result of 0 means the file shrank after fstat; this counts as success with the
            // shorter content. Bytes appended since then are not read.
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        content.resize(done);
    }
    ::close(fd);
    if (why.empty())
        return true;
    // Drops what was read before an error.
    content.clear();
    if (error != nullptr)
        *error = why;
    return false;
}
} // namespace RegularFile
