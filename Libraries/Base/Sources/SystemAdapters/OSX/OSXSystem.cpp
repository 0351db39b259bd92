/*
 * Answers questions about the machine from /proc, /sys and system calls, and starts other
 * programs. The text queries fall back to "Unknown" when their source gives nothing. Processes are
 * started through spawn: SpawnDetached returns at once with the pid, while SpawnAndWait polls for
 * the exit code up to a time limit. Each started child is waited for, either by that polling or by
 * a background thread from reapLater. The document opener is shared between threads and is reached
 * under a mutex.
 */
#include "SystemAdapters/OSX/OSXSystem.h"

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "Framework/Trace.h"
#include "System/StringService.h"

extern char** environ;

namespace
{

// A static inside a function is created on first use, in a thread-safe way, so the lock works even
// when called during the start-up of other static objects.
std::mutex& openerMutex()
{
    static std::mutex m;
    return m;
}

// Set by tests or start-up code on the GUI thread, read by any thread; guarded by openerMutex().
std::string& openerProgram()
{
    static std::string program = "xdg-open";
    return program;
}

std::string trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    const size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// A file that cannot be opened and one with a blank first line both give an empty text, which
// callers take as no answer.
std::string readFirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::string();
    return trim(line);
}

// The value of the first "key: value" line of a /proc text file whose key is `key`.
std::string procField(const char* path, const std::string& key)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        // Splitting at the first colon keeps later colons in the value, and trimming the key
        // removes the padding that /proc/cpuinfo puts before its colons.
        const size_t colon = line.find(':');
        if (colon != std::string::npos && trim(line.substr(0, colon)) == key)
            return trim(line.substr(colon + 1));
    }
    return std::string();
}

// Machine texts are kept to 4095 characters.
std::wstring wide(const std::string& text)
{
    std::wstring converted = StringService::Convert(text);
    if (converted.size() > 4095)
        converted.resize(4095);
    return converted;
}

// Children are reaped in the background so that a finished one never lingers as a zombie.
void reapLater(pid_t pid)
{
    std::thread(
        [pid]
        {
            int status = 0;
            // A signal can interrupt waitpid before the child ends, so only EINTR leads to another
            // try.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
}

// Starts program with arguments as its full argv, so the first entry must be the program name.
// Returns 0 or an error number; pid is meaningful only on 0.
int spawn(const std::string& program, const std::vector<std::string>& arguments, bool ownSession, pid_t& pid)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers refer to the caller's strings, which live until the call returns. The closing
    // null marks the end of argv.
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A child inherits the blocked signals of the calling thread, and ignored signals stay ignored
    // in the new program. Clearing the mask and resetting SIGPIPE gives it ordinary signal
    // handling.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // In a session of its own, the child is cut off from this process's terminal and its signals.
    if (ownSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A program name without a slash is searched for in PATH, which is how the default "xdg-open"
    // is found.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error;
}

bool isExecutableFile(const std::string& path)
{
    struct stat st;
    // The regular file test is needed because access also grants X_OK for folders that may be
    // entered.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// An application is either a program file or a program folder holding bin/<folder name without
// its extension>.
std::string programOf(const std::string& appPath)
{
    struct stat st;
    if (stat(appPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    {
        std::string folder = appPath;
        // "/opt/Tool.app/" loses its last slash, giving the name "Tool.app", then "Tool", and
        // finally "/opt/Tool.app/bin/Tool". Without this step the name after the last slash would
        // be empty.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        std::string name = folder.substr(folder.find_last_of('/') + 1);
        const size_t dot = name.find_last_of('.');
        // A dot in first place belongs to the name and does not start an extension, so ".tool"
        // stays whole.
        if (dot != std::string::npos && dot > 0)
            name.erase(dot);
        const std::string inside = folder + "/bin/" + name;
        return isExecutableFile(inside) ? inside : std::string();
    }
    return isExecutableFile(appPath) ? appPath : std::string();
}

// Puts the program path first as argv[0], then the extra arguments. The pid is reduced to 0 for
// started and -1 for not found or not started.
int launch(const std::string& appPath, const std::vector<std::string>& extra)
{
    const std::string program = programOf(appPath);
    if (program.empty())
        return -1;
    std::vector<std::string> arguments{program};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return OSXSystem::SpawnDetached(program, arguments) > 0 ? 0 : -1;
}

} // namespace

void OSXSystem::MainLoop() {}

int OSXSystem::GetEndian()
{
    return 0;
}

int OSXSystem::GetPhysicalMemory()
{
    const std::string total = procField("/proc/meminfo", "MemTotal"); // "16318412 kB"
    if (!total.empty())
    {
        // atoll stops at the blank before "kB" and gives 0 for text without a number, which leads
        // to the fallback below. 16318412 kB becomes 15935 MB, rounded down.
        const long long kib = std::atoll(total.c_str());
        if (kib > 0)
            return static_cast<int>(kib / 1024);
    }
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return 0;
    // sysinfo counts memory in blocks of mem_unit bytes; widening before the multiplication keeps
    // the product in 64 bits.
    const uint64_t bytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    return static_cast<int>((bytes / 1048576) & 0xFFFF);
}

// What the kernel could hand out without swapping, in megabytes: "MemAvailable" counts reclaimable
// caches, which "MemFree" leaves out.
int OSXSystem::GetFreePhysicalMemory()
{
    const std::string available = procField("/proc/meminfo", "MemAvailable"); // "8123456 kB"
    if (!available.empty())
    {
        const long long kib = std::atoll(available.c_str());
        // Unlike the total above, 0 is accepted here, because a machine can really have nothing
        // available.
        if (kib >= 0)
            return static_cast<int>(kib / 1024);
    }
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return 0;
    const uint64_t bytes = (static_cast<uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
    return static_cast<int>(bytes / 1048576);
}

int OSXSystem::GetApplicationMemory()
{
    // Counts what the C library's allocator has handed out, not the memory the process occupies;
    // less than one megabyte gives 0.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int>(info.uordblks / 1048576);
}

int OSXSystem::GetMaximumApplicationMemory()
{
    return 4000;
}

int OSXSystem::OpenDocument(const std::wstring& path)
{
    std::string text;
    if (!StringService::Native_to_MultiByte(path, text))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not convert the document name %ls", path.c_str());
        return -1;
    }
    // The opener reads a leading '-' as an option; a relative path gets "./" so it stays a path.
    if (!text.empty() && text[0] == '-')
        text = "./" + text;
    const std::string opener = GetDocumentOpener();
    // Returns the opener's exit code, -1 if it could not be started or was ended by a signal, and
    // 0 if it still runs after ten seconds.
    return SpawnAndWait(opener, {opener, text}, 10000);
}

int OSXSystem::OpenUrl(const std::wstring& url)
{
    return OpenDocument(url);
}

std::wstring OSXSystem::GetMachineName()
{
    char name[256] = {0};
    // The buffer starts zeroed and its last byte is withheld from the call, so a name cut to fit
    // is still terminated.
    if (gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0')
        return L"Unknown";
    return wide(name);
}

std::wstring OSXSystem::GetMachineModel()
{
    std::string model = readFirstLine("/sys/class/dmi/id/product_name");
    if (model.empty())
        model = readFirstLine("/proc/device-tree/model");
    // Device-tree text ends with a NUL.
    while (!model.empty() && model.back() == '\0')
        model.pop_back();
    return model.empty() ? L"Unknown" : wide(model);
}

std::wstring OSXSystem::GetMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return L"Unknown";
    return std::to_wstring(static_cast<int64_t>(pages) * static_cast<int64_t>(pageSize));
}

std::wstring OSXSystem::GetCpuCores()
{
    // Counts the configured processors, including those currently offline.
    const long count = sysconf(_SC_NPROCESSORS_CONF);
    return count > 0 ? std::to_wstring(static_cast<int32_t>(count)) : std::wstring(L"Unknown");
}

std::wstring OSXSystem::GetCpuName()
{
    std::string name = procField("/proc/cpuinfo", "model name");
    if (name.empty())
        name = procField("/proc/cpuinfo", "Hardware");
    return name.empty() ? L"Unknown" : wide(name);
}

std::wstring OSXSystem::GetOSVersion()
{
    std::string version;
    struct utsname u;
    if (uname(&u) == 0)
        version = std::string(u.sysname) + " " + u.release;
    std::string pretty = procField("/etc/os-release", "PRETTY_NAME");
    // os-release uses KEY=value lines, which the colon search above does not match, so the file is
    // read again for that form. The 12 skipped characters are the length of "PRETTY_NAME=".
    if (pretty.empty())
    {
        std::ifstream in("/etc/os-release");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("PRETTY_NAME=", 0) == 0)
                pretty = line.substr(12);
    }
    // The size test keeps a single quote mark from being taken as both the opening and the closing
    // one.
    if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"')
        pretty = pretty.substr(1, pretty.size() - 2);
    if (!pretty.empty())
        version += version.empty() ? pretty : " (" + pretty + ")";
    return version.empty() ? L"Unknown" : wide(version);
}

std::wstring OSXSystem::GetOSBit()
{
    return L"64";
}

int OSXSystem::CreateNewProcess(const std::wstring&)
{
    return -1;
}

int OSXSystem::CreateNewProcess(const std::string& appPath)
{
    return launch(appPath, {});
}

int OSXSystem::CreateNewProcess(const std::string& appPath, const std::string& argument)
{
    return launch(appPath, {argument});
}

void OSXSystem::GetApplicationPath(std::wstring&) {}

// Maps 0 to 4 onto 0, 25, 50, 75 and 100; a value outside that range is treated as 0, the lowest.
int OSXSystem::PriorityValue(int priority)
{
    return priority >= 0 && priority <= 4 ? priority * 25 : 0;
}

int OSXSystem::SetCurrentThreadPriority(ThreadPriority priority)
{
    // Time-sharing threads have no static priority here; the value becomes the thread's nice level
    // (0 -> 10, 50 -> 0, 100 -> -10). Raising it needs the right to do so; without it the error is
    // returned and the thread keeps its level.
    const int value = PriorityValue(priority);
    sched_param parameters{};
    // SCHED_OTHER accepts only a static priority of 0.
    parameters.sched_priority = 0;
    int result = pthread_setschedparam(pthread_self(), SCHED_OTHER, &parameters);
    if (result != 0)
        return result;
    // On Linux the nice level belongs to a thread, so passing the thread id changes the caller
    // alone. A value of 25 gives 10 - 5 = 5 and 75 gives 10 - 15 = -5. The error comes from errno
    // here, whereas the pthread call returns it directly.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10 - value / 5) != 0)
        result = errno;
    return result;
}

const wchar_t* OSXSystem::GetPlatformString()
{
    return L"OSX";
}

bool OSXSystem::IsApplicationRunning(int pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only checks that the process exists. EPERM means that it does but belongs to
    // someone else, so it counts as running.
    if (kill(pid, 0) != 0 && errno != EPERM)
        return false;
    // A finished child that nobody reaped yet still answers kill(); its state tells.
    const std::string stat = readFirstLine(("/proc/" + std::to_string(pid) + "/stat").c_str());
    // The program name stands in parentheses and may contain some itself, so the last one is
    // searched for. In "42 (a) b) S 1" the state is two characters after it: S.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return true;
    const char state = stat[close + 2];
    return state != 'Z' && state != 'X';
}

void OSXSystem::SearchFile(const char*, std::list<std::string>&) {}

void OSXSystem::SetDocumentOpener(const std::string& program)
{
    std::lock_guard<std::mutex> lock(openerMutex());
    openerProgram() = program.empty() ? std::string("xdg-open") : program;
}

std::string OSXSystem::GetDocumentOpener()
{
    // The text is copied while the lock is held, so a later SetDocumentOpener cannot change what
    // the caller received.
    std::lock_guard<std::mutex> lock(openerMutex());
    return openerProgram();
}

int OSXSystem::SpawnDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    pid_t pid = 0;
    const int error = spawn(program, arguments, true, pid);
    if (error != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not start %s: error %d", program.c_str(), error);
        return -1;
    }
    // The caller gets the pid but must not wait for it, as the background thread collects the exit
    // status.
    reapLater(pid);
    return static_cast<int>(pid);
}

int OSXSystem::SpawnAndWait(const std::string& program, const std::vector<std::string>& arguments,
                            int timeoutMs)
{
    pid_t pid = 0;
    const int error = spawn(program, arguments, false, pid);
    if (error != 0)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not start %s: error %d", program.c_str(), error);
        return -1;
    }
    // The steady clock is not affected by changes to the system time, so the limit holds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        int status = 0;
        // WNOHANG returns 0 at once while the child runs, so the loop can watch the deadline
        // between short sleeps. A child ended by a signal has no exit code and gives -1.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline)
        {
            // Some openers stay until the application they started ends; the document is open.
            reapLater(pid);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
