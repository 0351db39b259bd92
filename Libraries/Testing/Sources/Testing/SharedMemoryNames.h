#pragma once

#include <string>

// A POSIX shared-memory name of this process: `prefix` + pid + "_" + a count. The object of that
// name and its ".lock" companion are removed when the process ends, so that servers killed on
// purpose by a test leave nothing behind in /dev/shm.
std::string UniqueSharedMemoryName(const std::string& prefix);

// Every shared-memory object whose name starts with `prefix` is removed when the process ends
// (what peers that a test kills leave under names of their own making).
void RemoveSharedMemoryAtExit(const std::string& prefix);
