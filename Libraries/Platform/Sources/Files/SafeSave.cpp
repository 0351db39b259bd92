/*
 * Replaces a user file by writing a temporary beside it and renaming that over it. Save follows
 * the path through links to the file itself, then opens that file's folder once and does its
 * checks, cleanup, creation and rename relative to that one descriptor. The caller's writer fills
 * a stdio stream over the temporary, and flush, sync and close must succeed in that order before
 * the rename. Temporary names carry the process id, which lets a later save tell a dead process's
 * leftovers from a file still in use.
 */
#include "Files/SafeSave.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <utility>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SafeSave
{
namespace
{
// Bounds the chain, so a link that leads back to itself ends in ELOOP instead of an endless loop.
const int kMaxLinks = 40;
const int kNameAttempts = 100;

// Returns false so that a caller can fail and report in one statement. A code of 0 means there is
// no system reason, and what then stands alone.
bool Fail(std::string* error, const std::string& what, int code)
{
    if (error != nullptr)
        *error = code != 0 ? what + ": " + std::strerror(code) : what;
    return false;
}

// "/x/a.txt" gives "/x", "/a.txt" gives "/" and a bare "a.txt" gives ".", so the result can be
// opened as a folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path that ends in '/' gives an empty name, which Save refuses.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows links to the file they name, so the save replaces that file and keeps the link.
bool ResolveTarget(const std::string& path, std::string& resolved, std::string* error)
{
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop)
    {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0)
        {
            // A missing file is no failure: the path is then a new file's name. A link to a
            // missing file therefore gets that file created where it points.
            if (errno != ENOENT)
                return Fail(error, "the file cannot be examined", errno);
            resolved = current;
            return true;
        }
        if (!S_ISLNK(info.st_mode))
        {
            resolved = current;
            return true;
        }
        // Some file systems report a link size of 0, so 255 stands in for it. readlink adds no
        // terminator, which is why the string below is built from the returned length.
        std::vector<char> buffer(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t length = readlink(current.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0)
            return Fail(error, "the link cannot be read", errno);
        const std::string link(buffer.data(), static_cast<size_t>(length));
        if (link.empty())
            return Fail(error, "the link is empty", 0);
        // A relative link counts from the folder that holds it: "/x/a" pointing to "b/c" leads to
        // "/x/b/c".
        current = link[0] == '/' ? link : FolderOf(current) + "/" + link;
    }
    return Fail(error, "too many levels of links", ELOOP);
}

// The process umask without changing it (umask() itself would race with other threads).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The value is octal and strtoul skips the blank before it: "Umask: 0027" yields 027.
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    // Used when the status file cannot be read or has no such line; a new file then gets 0644.
    return 022;
}

std::function<std::string()>& NameSource()
{
    static std::function<std::string()> source;
    return source;
}

// The length less one leaves the array's closing NUL out of the choice. A repeated suffix does no
// harm, because Save creates the file exclusively and tries again.
std::string RandomSuffix()
{
    if (NameSource())
        return NameSource()();
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string suffix;
    for (int i = 0; i < 10; ++i)
        suffix += kChars[device() % (sizeof(kChars) - 1)];
    return suffix;
}

// A temporary is ours when it carries our prefix, then the saving process id and '-'. It is stale
// once that process is gone: a save never leaves its own temporary behind otherwise.
void RemoveStaleTemporaries(int folder, const std::string& name)
{
    // The listing needs a descriptor of its own: fdopendir takes it over and closedir closes it,
    // while the caller's folder must stay open.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* dir = fdopendir(listing);
    if (dir == nullptr)
    {
        close(listing);
        return;
    }
    const std::string prefix = TemporaryPrefix(name);
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir))
    {
        const std::string entryName = entry->d_name;
        if (entryName.compare(0, prefix.size(), prefix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(entryName.c_str() + prefix.size(), &end, 10);
        // For "a.txt" the entry ".a.txt.saving-123-x" gives pid 123 with end at '-'. Zero and
        // negative numbers must go, since kill would take them as process groups.
        if (pid <= 0 || end == nullptr || *end != '-')
            continue;
        struct stat info;
        if (fstatat(folder, entryName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_uid != geteuid())
            continue;
        // Signal 0 sends nothing and just probes for the process. EPERM means it lives under
        // another user, so ESRCH alone marks the entry as stale.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            stale.push_back(entryName);
    }
    closedir(dir);
    // Removal waits until the listing is closed, so the folder does not change while it is being
    // read.
    for (const std::string& entryName : stale)
        unlinkat(folder, entryName.c_str(), 0);
}

// Owns the descriptor and closes it on each way out of Save. A copy would close the same number
// twice, hence no copying.
class Folder
{
public:
    explicit Folder(int fd) : fd_(fd) {}
    ~Folder()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};
} // namespace

void SetSuffixSourceForTests(std::function<std::string()> source)
{
    NameSource() = std::move(source);
}

// Save builds names with this and the cleanup matches on it, so a change here also stops older
// leftovers from being recognised.
std::string TemporaryPrefix(const std::string& name)
{
    return "." + name + ".saving-";
}

bool Save(const std::string& path, const Writer& write, std::string* error)
{
    if (path.empty())
        return Fail(error, "no file name", 0);
    std::string target;
    if (!ResolveTarget(path, target, error))
        return false;
    const std::string name = NameOf(target);
    if (name.empty() || name == "." || name == "..")
        return Fail(error, "no file name", 0);

    // Holding the folder open keeps the later steps in the same folder even if its path is renamed
    // meanwhile.
    Folder folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd() < 0)
        return Fail(error, "the folder cannot be opened", errno);

    struct stat old;
    // Looks again without following links, so a link that has appeared under this name since it
    // was resolved is refused as not regular.
    const bool exists = fstatat(folder.fd(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return Fail(error, "the file cannot be examined", errno);
    if (exists && !S_ISREG(old.st_mode))
        return Fail(error, "it is not a regular file", 0);
    // A file nobody may write is read-only even to a process that could override its mode.
    if (exists && ((old.st_mode & 0222) == 0 || faccessat(folder.fd(), name.c_str(), W_OK, AT_EACCESS) != 0))
        return Fail(error, "the file is read-only", (old.st_mode & 0222) == 0 ? 0 : errno);

    RemoveStaleTemporaries(folder.fd(), name);

    // Created 0600, so nobody can open the temporary before it has the final mode.
    std::string temporary;
    int fd = -1;
    const std::string prefix = TemporaryPrefix(name) + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt)
    {
        temporary = prefix + RandomSuffix();
        // O_EXCL turns a taken name, even a dangling link, into EEXIST, which leads to another
        // suffix. Other errors would repeat, so they end the save.
        fd = openat(folder.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd < 0 && errno != EEXIST)
            return Fail(error, "the folder cannot be written", errno);
    }
    if (fd < 0)
        return Fail(error, "no free temporary name", EEXIST);

    // The code is passed in because unlinkat may change errno. Callers close the descriptor or
    // stream first.
    auto abandon = [&](const std::string& what, int code)
    {
        unlinkat(folder.fd(), temporary.c_str(), 0);
        return Fail(error, what, code);
    };

    // Ownership comes before the mode: while the file is still 0600, the wrong group gets no
    // access through the final group bits.
    if (exists && (old.st_uid != geteuid() || old.st_gid != getegid()))
    {
        // Only a privileged process may give the file away; keeping the group is often allowed.
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
        {
            // The replacement then belongs to us, as any new file would.
        }
    }
    // An old 0640 stays 0640, and a new file under umask 022 gets 0644. The mask 0777 drops set-id
    // and sticky bits.
    const mode_t mode = exists ? (old.st_mode & 0777) : (0666 & ~CurrentUmask());
    if (fchmod(fd, mode) != 0)
    {
        const int code = errno;
        close(fd);
        return abandon("the file mode cannot be set", code);
    }

    // On success the stream owns fd, so from here fclose closes it and a separate close would be
    // wrong.
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr)
    {
        const int code = errno;
        close(fd);
        return abandon("the file cannot be written", code);
    }
    bool made = false;
    errno = 0;
    try
    {
        made = write(stream);
    }
    catch (...)
    {
        // The exception goes on to the caller, but the stream and the temporary are cleaned up
        // first.
        std::fclose(stream);
        unlinkat(folder.fd(), temporary.c_str(), 0);
        throw;
    }
    // A writer that stops because a write failed (a full disk) leaves the reason in the stream:
    // that reason comes before the writer's own failure.
    const int writeCode = std::ferror(stream) ? errno : 0;
    // Cleared so that a flush error can be told from the writer's. When the flush sets none,
    // writeCode is reported.
    errno = 0;
    // The stream's error mark stays set, so an earlier failed write counts even when this flush
    // succeeds.
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    int code = errno != 0 ? errno : writeCode;
    // fsync sees just what has left the stdio buffer, so it must follow the flush, and it needs fd
    // still open.
    const bool synced = flushed && fsync(fd) == 0;
    if (flushed && !synced)
        code = errno;
    const bool closed = std::fclose(stream) == 0;
    if (!closed && code == 0)
        code = errno;
    // Checked before made, so a full disk is reported as such and not as content that could not be
    // made.
    if (!flushed || !synced || !closed)
        return abandon("writing failed", code);
    if (!made)
        return abandon("the content could not be made", 0);

    // The rename swaps the name in one step. Past it the new content is in place, and a failed
    // folder sync reports false without undoing it.
    if (renameat(folder.fd(), temporary.c_str(), folder.fd(), name.c_str()) != 0)
        return abandon("the file cannot be replaced", errno);
    // Some file systems cannot sync a folder (EINVAL); the rename itself has happened.
    if (fsync(folder.fd()) != 0 && errno != EINVAL && errno != EROFS)
        return Fail(error, "the folder could not be synced", errno);
    return true;
}

bool Save(const std::string& path, std::string_view bytes, std::string* error)
{
    // Empty bytes skip fwrite, since their data pointer may be null, and leave an empty file. The
    // view is not copied, which is fine as Save calls the writer before it returns.
    return Save(
        path,
        [bytes](std::FILE* stream)
        { return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size(); },
        error);
}
} // namespace SafeSave
