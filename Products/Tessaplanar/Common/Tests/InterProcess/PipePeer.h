#pragma once

#include "Application/InterProcess/IPCManager.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// One end of the link in a child process, driven through a pipe: one command letter at a time,
// each answered with one line. The child runs `serve(commands, answers)` and ends with it.
class PipePeer
{
public:
    using Serve = std::function<void(int commands, int answers)>;

    explicit PipePeer(const Serve& serve)
    {
        int commands[2], answers[2];
        if (pipe(commands) != 0 || pipe(answers) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0)
        {
            close(commands[1]);
            close(answers[0]);
            serve(commands[0], answers[1]);
            _exit(0);
        }
        close(commands[0]);
        close(answers[1]);
        commands_ = commands[1];
        answers_ = fdopen(answers[0], "r");
    }
    ~PipePeer() { Kill(); }
    PipePeer(const PipePeer&) = delete;
    PipePeer& operator=(const PipePeer&) = delete;

    pid_t GetPid() const { return pid_; }

    // The answer to `command` without its line end; "" when the child is gone.
    std::string Ask(char command)
    {
        if (commands_ < 0 || write(commands_, &command, 1) != 1)
            return "";
        char line[4096] = {};
        if (!answers_ || !fgets(line, sizeof line, answers_))
            return "";
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    // SIGKILL, then the pipes are closed.
    void Kill()
    {
        if (pid_ > 0)
        {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (answers_)
            fclose(answers_);
        answers_ = nullptr;
        if (commands_ >= 0)
            close(commands_);
        commands_ = -1;
    }

    // In the child: writes one answer line.
    static void Answer(int answers, const std::string& text)
    {
        const std::string line = text + "\n";
        (void)!write(answers, line.data(), line.size());
    }

private:
    pid_t pid_ = -1;
    int commands_ = -1;
    FILE* answers_ = nullptr;
};

// Records the announcements of Morvane's client in order.
class ClientAnnouncements : public ::Observer
{
public:
    void ObserverUpdate(::Observable&, ::ObservableData* data) override
    {
        types.push_back(static_cast<::IPCManager::IPCManagerNotifier::Data*>(data)->type);
    }
    std::vector<int> types;
};
