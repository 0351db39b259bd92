/*
 * Picks a home folder from the environment, the passwd database or the runtime folder, taking the
 * first that qualifies. Just the last choice is tested for ownership and mode, and just that one
 * may be created; the first two are returned as they are found.
 */
#include "Files/UserHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace UserHome
{
namespace
{
// A real folder (not a link) of ours that nobody else may enter.
bool Private(const std::string& folder)
{
    // lstat does not follow a link, so a link to a private folder fails the folder test.
    struct stat info;
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

std::string PasswdHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 for no fixed limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::string();
    // The text lies in buffer, so it is copied into the returned string before buffer goes.
    return found->pw_dir != nullptr && found->pw_dir[0] == '/' ? found->pw_dir : std::string();
}
} // namespace

std::string Find(std::string* error)
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    const std::string fromPasswd = PasswdHome();
    if (!fromPasswd.empty())
        return fromPasswd;

    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/')
    {
        if (error != nullptr)
            *error = "no home folder: HOME is not set, the user has no passwd entry and XDG_RUNTIME_DIR is "
                     "not set";
        return std::string();
    }
    if (!Private(runtime))
    {
        if (error != nullptr)
            *error = std::string("no home folder: HOME is not set, the user has no passwd entry and ") +
                     runtime + " is not a private folder of this user";
        return std::string();
    }
    const std::string folder = std::string(runtime) + "/morvane-home";
    // EEXIST is accepted because an earlier run may have made the folder.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        if (error != nullptr)
            *error = "no home folder: " + folder + " cannot be made: " + std::strerror(errno);
        return std::string();
    }
    // An existing entry may be a link, another user's or too open, and the umask can narrow a new
    // one, so the result is tested either way.
    if (!Private(folder))
    {
        if (error != nullptr)
            *error = "no home folder: " + folder + " is not a private folder of this user";
        return std::string();
    }
    return folder;
}
} // namespace UserHome
