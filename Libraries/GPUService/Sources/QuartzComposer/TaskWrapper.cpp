/*
 * Runs a helper program as a child process with pipes on its standard input and output.
 * startProcess spawns it, sendToProcess writes text to it, readTaskOutput passes its output on to
 * the controller, and stopProcess ends it and reports the exit status. pid_ stays set from a
 * successful start until stopProcess, even if the child ends earlier, and status_ is negative
 * until the exit has been collected. Nothing here locks, so calls must not overlap.
 */
#include "QuartzComposer/TaskWrapper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

TaskWrapper::TaskWrapper(TaskWrapperController* controller, std::vector<std::string> arguments,
                         std::string errorLog)
    : controller_(controller), arguments_(std::move(arguments)), errorLog_(std::move(errorLog))
{
}

// May block for about two seconds and may call the controller, which therefore has to outlive this
// object.
TaskWrapper::~TaskWrapper()
{
    stopProcess();
}

bool TaskWrapper::startProcess()
{
    // A child that ended by itself still counts as started: stopProcess must run before a new
    // start.
    if (arguments_.empty() || pid_ > 0)
        return false;
    if (controller_)
        controller_->processStarted();
    int in[2], out[2];
    // Close-on-exec keeps these descriptors out of children started elsewhere in the program; a
    // stray copy of the write end would stop the helper from seeing the end of its input. The dup2
    // actions below make copies without that flag.
    if (pipe2(in, O_CLOEXEC) != 0)
        return false;
    if (pipe2(out, O_CLOEXEC) != 0)
    {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                     errorLog_.empty() ? "/dev/null" : errorLog_.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    // Blocked and ignored signals survive exec. Clearing both makes sure the SIGTERM sent by
    // stopProcess reaches a helper that has not chosen otherwise.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    std::vector<char*> argv;
    for (std::string& argument : arguments_)
        argv.push_back(argument.data());
    // argv must end in a null pointer. The others point into arguments_, which has to stay
    // unchanged until posix_spawn returns.
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    // With this copy of the write end left open, reading would not see the end of the output after
    // the helper exits.
    close(out[1]);
    if (error != 0)
    {
        close(in[1]);
        close(out[0]);
        return false;
    }
    pid_ = pid;
    input_ = in[1];
    output_ = out[0];
    // Reading must not stall the caller. The input pipe stays blocking, so sendToProcess waits
    // while it is full.
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    outputEnded_ = false;
    status_ = -1;
    reported_ = false;
    return true;
}

void TaskWrapper::reap(bool wait)
{
    // An exit status can be collected once; after that the system may give the pid to another
    // process.
    if (pid_ <= 0 || status_ >= 0)
        return;
    int status = 0;
    const pid_t got = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    // An exit code of 3 gives 3; death by SIGKILL, signal 9, gives 137.
    if (got == pid_)
        status_ =
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void TaskWrapper::stopProcess()
{
    if (pid_ <= 0)
        return;
    if (input_ >= 0)
        close(input_);
    if (output_ >= 0)
        close(output_);
    input_ = output_ = -1;
    // Without its input the helper ends by itself; one that does not is made to.
    for (int step = 0; step < 200 && status_ < 0; ++step)
    {
        reap(false);
        if (status_ >= 0)
            break;
        // 100 pauses of 10 ms make this about one second after the input was closed; SIGKILL
        // follows after about another second.
        if (step == 100)
            kill(pid_, SIGTERM);
        timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    if (status_ < 0)
    {
        kill(pid_, SIGKILL);
        // Waiting without a limit is acceptable here because SIGKILL cannot be caught or ignored.
        reap(true);
    }
    if (controller_ && !reported_)
        controller_->processFinished(status_);
    reported_ = true;
    pid_ = -1;
}

bool TaskWrapper::sendToProcess(const std::string& text)
{
    if (input_ < 0)
        return false;
    // A helper that has gone would raise SIGPIPE in this process: the signal is held back on this
    // thread for the write and a pending one taken away.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool ok = true;
    size_t written = 0;
    while (written < text.size())
    {
        const ssize_t n = write(input_, text.data() + written, text.size() - written);
        // Interrupted before writing anything, so the same piece is tried again. Partial writes
        // advance written and go on from there.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (!ok && errno == EPIPE)
    {
        timespec none{0, 0};
        // The zero timeout takes a pending SIGPIPE without waiting. It must happen before the old
        // mask returns, or the signal would be delivered then.
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!ok)
    {
        // Later sends then fail at once, and stopProcess sees -1 and does not close the descriptor
        // twice.
        close(input_);
        input_ = -1;
    }
    return ok;
}

bool TaskWrapper::isRunning()
{
    if (pid_ <= 0)
        return false;
    reap(false);
    // The end of the output counts as the end of the helper, even if its exit status is still to
    // come.
    return status_ < 0 && !outputEnded_;
}

// True means that the output is still open, not that data arrived: a timeout gives true as well. A
// timeout of 0 reads what is there without waiting.
bool TaskWrapper::readTaskOutput(long timeoutMicroseconds)
{
    if (output_ < 0 || outputEnded_)
        return false;
    if (timeoutMicroseconds > 0)
    {
        pollfd wait{output_, POLLIN, 0};
        // 1,500,000 microseconds become 1 second and 500,000,000 nanoseconds.
        timespec limit{timeoutMicroseconds / 1000000, (timeoutMicroseconds % 1000000) * 1000};
        if (ppoll(&wait, 1, &limit, nullptr) <= 0)
            return true;
    }
    char buffer[16384];
    for (;;)
    {
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n > 0)
        {
            if (controller_)
                controller_->appendOutput(buffer, static_cast<size_t>(n));
            // A short read means the pipe was emptied; a full buffer may have more behind it, so
            // the loop reads again.
            if (static_cast<size_t>(n) < sizeof buffer)
                return true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        outputEnded_ = true; // the helper has ended (or closed its output)
        reap(false);
        return false;
    }
}
