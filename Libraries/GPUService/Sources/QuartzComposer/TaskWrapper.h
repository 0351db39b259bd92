#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A child process with a pipe on its standard input and one on its standard output, started with
// posix_spawn. Its standard error goes to a file of its own (appended), never into the pipe that
// carries its replies. One owner thread.
class TaskWrapperController
{
public:
    virtual ~TaskWrapperController() = default;
    // Bytes read from the child's standard output.
    virtual void appendOutput(const char* data, size_t size) = 0;
    virtual void processStarted() {}
    virtual void processFinished(int) {}
};

class TaskWrapper
{
public:
    // `arguments`: the executable's path, then its arguments. `errorLog`: where its standard error
    // goes (empty: /dev/null).
    TaskWrapper(TaskWrapperController* controller, std::vector<std::string> arguments, std::string errorLog);
    ~TaskWrapper(); // stopProcess
    TaskWrapper(const TaskWrapper&) = delete;
    TaskWrapper& operator=(const TaskWrapper&) = delete;

    bool startProcess();
    // Closes the pipes, asks the child to end (SIGTERM after 1 s, SIGKILL after 2 s), reaps it and
    // reports its status once.
    void stopProcess();
    // Writes all of `text` to the child's standard input; false when the child cannot take it.
    bool sendToProcess(const std::string& text);
    // False once the child has exited or closed its output.
    bool isRunning();
    pid_t processIdentifier() const { return pid_; }
    // Reads what the child's standard output holds now; waits up to `timeoutMicroseconds` for the
    // first byte (0: no wait). False when the output has ended.
    bool readTaskOutput(long timeoutMicroseconds);
    // The exit status once the child has ended and been reaped, else -1.
    int exitStatus() const { return status_; }

private:
    void reap(bool wait);

    TaskWrapperController* controller_;
    std::vector<std::string> arguments_;
    std::string errorLog_;
    pid_t pid_ = -1;
    int input_ = -1;  // write end of the child's standard input
    int output_ = -1; // read end of its standard output
    bool outputEnded_ = false;
    int status_ = -1;
    bool reported_ = false;
};
