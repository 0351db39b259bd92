#pragma once

// Starts a helper program of a test (a server, a tool) in the background.

#include <string>
#include <sys/types.h>
#include <vector>

// Runs args[0] (looked up in PATH) with args, standard output and error both written to outPath
// (made or emptied), in the environment envp ("NAME=value" entries, null-terminated) or the
// process's own when envp is null. The child's id, or 0 when it could not be started.
pid_t SpawnWithOutput(std::vector<std::string> args, const std::string& outPath, char* const* envp = nullptr);
