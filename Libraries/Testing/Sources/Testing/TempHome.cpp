/*
 * Makes temporary folders, points the environment at a home, and runs shell commands for tests.
 * Each folder made is entered in one process-wide list, whose destructor deletes what is still
 * listed; keeping a folder only means taking it off that list. The environment and command helpers
 * are independent of the list.
 */
#include "Testing/TempHome.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace
{
// The folders of MakeTemporaryFolder. Made at the first such folder, so that it outlives the
// static objects that hold their names.
class FoldersRemovedAtExit
{
public:
    void Add(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folders_.push_back(folder);
    }
    void Keep(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A folder that is not listed changes nothing here.
        folders_.erase(std::remove(folders_.begin(), folders_.end(), folder), folders_.end());
    }

    ~FoldersRemovedAtExit()
    {
        if (getpid() != owner_)
            return;
        std::error_code ignored;
        for (const std::string& folder : folders_)
            std::filesystem::remove_all(folder, ignored);
    }

private:
    const pid_t owner_ = getpid();
    std::mutex mutex_;
    std::vector<std::string> folders_;
};
} // namespace

namespace
{
FoldersRemovedAtExit& foldersRemovedAtExit()
{
    static FoldersRemovedAtExit folders;
    return folders;
}
} // namespace

std::string MakeTemporaryFolder(const std::string& prefix)
{
    FoldersRemovedAtExit& folders = foldersRemovedAtExit();
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        return std::string();
    folders.Add(pattern);
    return pattern;
}

void KeepTemporaryFolder(const std::string& folder)
{
    foldersRemovedAtExit().Keep(folder);
}

void PointHomeAt(const std::string& home)
{
    // This changes the whole process and what its later children inherit; setenv must not run
    // while other threads read the environment.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
}

int RunCommand(const std::string& command)
{
    // The result is the wait status as std::system gives it: 0 for success, but 768 for a command
    // that exits with 3.
    return std::system(command.c_str());
}

std::string CaptureOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t read = 0;
    // fread blocks until data comes or the command closes its output, so a command that hangs
    // holds the caller too.
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    // pclose waits for the command to end; its exit status is dropped, so a failed command shows
    // only in its output.
    pclose(pipe);
    return output;
}
