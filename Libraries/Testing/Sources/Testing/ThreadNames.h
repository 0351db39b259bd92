#pragma once

#include <string>
#include <vector>

// The names of this process's threads as the system shows them (/proc/self/task/*/comm), one
// entry a thread; a thread that ends while they are read is left out.
std::vector<std::string> ThreadNames();

// How many of this process's threads have a name that begins with `prefix`.
int CountThreadsNamed(const std::string& prefix);
