/*
 * Lists the process's thread folders under /proc and reads one name from each, which the counting
 * function then matches by prefix.
 */
#include "Testing/ThreadNames.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>

std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return names;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        // The file of a thread that has just ended cannot be read, so getline fails and no empty
        // name is added.
        if (std::getline(comm, name))
            names.push_back(name);
    }
    closedir(tasks);
    return names;
}

int CountThreadsNamed(const std::string& prefix)
{
    const std::vector<std::string> names = ThreadNames();
    // A name shorter than the prefix does not match, and an empty prefix counts every name. Linux
    // cuts thread names to 15 characters, so a longer prefix finds nothing.
    return static_cast<int>(std::count_if(names.begin(), names.end(),
                                          [&prefix](const std::string& name)
                                          { return name.compare(0, prefix.size(), prefix) == 0; }));
}
