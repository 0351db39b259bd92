/*
 * Builds an argument vector and file actions for posix_spawnp, and leaves waiting for the child to
 * the caller.
 */
#include "Testing/SpawnWithOutput.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

pid_t SpawnWithOutput(std::vector<std::string> args, const std::string& outPath, char* const* envp)
{
    if (args.empty())
        return 0;
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order added, so descriptor 1 is already the file when 2 is made a copy of
    // it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp ? envp : environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}
