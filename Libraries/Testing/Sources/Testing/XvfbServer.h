#pragma once

// A private X server for one test suite: Xvfb with the given screens, its display number read back
// through -displayfd so that parallel tests never pick the same number.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

class XvfbServer
{
public:
    // No server: Ok() is false.
    XvfbServer() = default;
    explicit XvfbServer(const std::vector<std::string>& screens)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::vector<std::string> args{"Xvfb",       "-displayfd", std::to_string(fds[1]), "-nolisten",
                                      "tcp",        "-noreset",   "+extension",           "GLX",
                                      "+extension", "RANDR"};
        for (size_t i = 0; i < screens.size(); ++i)
        {
            args.push_back("-screen");
            args.push_back(std::to_string(i));
            args.push_back(screens[i]);
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Quiet, and never holding the test's output pipe open after the test ends.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0); // O_WRONLY
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
        const int error = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (error != 0)
        {
            pid_ = 0;
            close(fds[0]);
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0)
        {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~XvfbServer()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Ok() const { return !name_.empty(); }
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};
