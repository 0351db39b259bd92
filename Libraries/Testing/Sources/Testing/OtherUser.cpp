/*
 * Tries the change of user for real in a forked child, since the calling process could not take it
 * back, and brings the reason for a failure home through a pipe.
 */
#include "Testing/OtherUser.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

std::string WhyNoProcessAsUser(uid_t id)
{
    if (getuid() == id || geteuid() == id)
        return "this process is uid " + std::to_string(id) + " itself";
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    const pid_t child = fork();
    if (child < 0)
    {
        // close() may overwrite errno, so the cause of the failed fork is kept first.
        const int code = errno;
        close(report[0]);
        close(report[1]);
        return std::string("fork: ") + std::strerror(code);
    }
    if (child == 0)
    {
        std::string why;
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (setgid(id) != 0)
            why = "setgid(" + std::to_string(id) + "): " + std::strerror(errno);
        else if (setuid(id) != 0)
            why = "setuid(" + std::to_string(id) + "): " + std::strerror(errno);
        (void)!write(report[1], why.data(), why.size());
        // _exit leaves out the exit handlers and static destructors the child inherited from the
        // test program.
        _exit(0);
    }
    // While the parent holds a write end, read() would never report the end of the pipe.
    close(report[1]);
    std::string why;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) != 0;)
    {
        if (n > 0)
            why.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(report[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A child killed before it could write also leaves the text empty, so its exit status decides.
    if (why.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        why = "the child that tried ended with status " + std::to_string(status);
    return why;
}
