#include "Testing/DummyJackServer.h"

#include "Testing/SpawnWithOutput.h"
#include "Testing/TempHome.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
bool writeFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}
} // namespace

std::string DummyJackServer::EnterPrivateDevShm()
{
    const unsigned uid = getuid(), gid = getgid();
    // The process stays in the namespace for the rest of its tests. Run by root, every user and
    // group is itself inside too, so that a later test can still run a program as another user:
    // only a process outside with the right to set ids may write such a map, so a helper forked
    // before the move writes it.
    const std::string self = "/proc/" + std::to_string(getpid());
    const std::string uidMap = self + "/uid_map", gidMap = self + "/gid_map";
    int go[2] = {-1, -1};
    pid_t helper = -1;
    if (uid == 0 && pipe(go) == 0)
    {
        helper = fork();
        if (helper == 0)
        {
            char c = 0;
            ::close(go[1]);
            const bool mapped = ::read(go[0], &c, 1) == 1 && writeFile(uidMap.c_str(), "0 0 4294967295\n") &&
                                writeFile(gidMap.c_str(), "0 0 4294967295\n");
            _exit(mapped ? 0 : 1);
        }
        ::close(go[0]);
        if (helper < 0)
            ::close(go[1]);
    }
    const bool moved = unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
    const int why = errno;
    bool mapped = false;
    if (helper > 0)
    {
        if (moved)
            (void)!::write(go[1], "m", 1);
        ::close(go[1]);
        int status = 0;
        mapped =
            waitpid(helper, &status, 0) == helper && WIFEXITED(status) && WEXITSTATUS(status) == 0 && moved;
    }
    if (!moved)
        return std::string("unshare: ") + std::strerror(why);
    // Otherwise the same user inside as outside: files the test makes keep their owner.
    if (!mapped)
    {
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
            !writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
            return "could not map the user into the namespace";
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0)
        return std::string("mount: ") + std::strerror(errno);
    return {};
}

bool DummyJackServer::Installed()
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/jackd").c_str(), X_OK) == 0)
            return true;
    return false;
}

bool DummyJackServer::Start(const std::string& name, int rate, const std::string& logPath,
                            const std::vector<std::string>* environment)
{
    Stop();
    if (!Installed())
        return false;
    name_ = name;
    log_ = logPath;
    std::vector<std::string> env;
    if (environment)
        env = *environment;
    else
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
    env.emplace_back("JACK_NO_AUDIO_RESERVATION=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = SpawnWithOutput(
        {"jackd", "--no-realtime", "-n", name, "-d", "dummy", "-r", std::to_string(rate), "-p", "512"},
        logPath, envp.data());
    if (pid == 0)
        return false;
    pid_ = pid;
    return true;
}

void DummyJackServer::Stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 250 && !ended; ++i)
    {
        ended = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended)
    {
        std::fprintf(stderr, "the JACK server %s did not end within 5 s of SIGTERM\n", name_.c_str());
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR)
        {
        }
    }
    // A server that did not leave the registry: say so, for the test that meets a full one later.
    if (WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM)
        std::fprintf(stderr, "the JACK server %s ended by signal %d\n", name_.c_str(), WTERMSIG(status));
    pid_ = 0;
}

std::string DummyJackServer::Log() const
{
    return log_.empty() ? std::string() : ReadWholeFile(log_);
}
