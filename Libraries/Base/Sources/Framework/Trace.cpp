#include "Framework/Trace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Files/Utf8.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <exception>
#include <fstream>
#include <mutex>
#include <vector>

namespace
{
constexpr std::size_t kMessageChars = 4096;
constexpr std::size_t kPrefixChars = 1024;
constexpr std::uint64_t kNoLine = ~std::uint64_t(0);

constexpr int kLogNames = 16;

// The descriptors of the logs this process claimed, open (and locked) until ReleaseLog.
std::mutex claimedMutex;
std::vector<int> claimed; // under claimedMutex

// The file at the path, locked for this process, when no live process holds it: its descriptor;
// -1 when another holds it, -2 when it cannot be opened. A file with content is the log of a run
// that has ended: it is moved aside and the new one in its place is taken.
int lockLog(const std::string& path)
{
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            return -2;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        {
            ::close(fd);
            return -1;
        }
        // Still the file of that name (not one a run starting beside this one moved aside)?
        struct stat mine, named;
        const bool same = ::fstat(fd, &mine) == 0 && ::stat(path.c_str(), &named) == 0 &&
                          mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
        if (same && mine.st_size == 0)
            return fd;
        if (same)
            Trace::KeepPrevious(path.c_str());
        ::close(fd);
    }
    return -2;
}

bool sameFile(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return std::strcmp(a, b) == 0;
}
} // namespace

struct Trace::State
{
    std::ofstream stream;
    std::wstring previousMessage;
    const char* previousFile = nullptr;
    std::uint64_t previousLine = kNoLine;
    std::uint64_t repeatCount = 0;
    std::recursive_mutex mutex;
};

Trace::Trace(const char* path) : state_(std::make_unique<State>())
{
    state_->previousMessage.reserve(kMessageChars);
    if (path)
        state_->stream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
}

Trace::~Trace() = default;

bool Trace::KeepPrevious(const char* path)
{
    if (!path || !*path)
        return false;
    std::string kept = path;
    const std::size_t slash = kept.find_last_of('/');
    const std::size_t dot = kept.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        kept.insert(dot, ".1");
    else
        kept += ".1";
    struct stat info;
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return std::rename(path, kept.c_str()) == 0;
}

std::string Trace::ClaimLog(const char* path)
{
    if (!path || !*path)
        return std::string();
    const std::string first = path;
    const std::size_t slash = first.find_last_of('/');
    std::size_t dot = first.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = first.size();
    for (int n = 1; n <= kLogNames; ++n)
    {
        const std::string candidate =
            n == 1 ? first : first.substr(0, dot) + "-" + std::to_string(n) + first.substr(dot);
        const int fd = lockLog(candidate);
        if (fd >= 0)
        {
            // The descriptor stays open, and the lock held, until the run lets go of its log.
            std::lock_guard<std::mutex> lock(claimedMutex);
            claimed.push_back(fd);
            return candidate;
        }
        if (fd == -2)
            return first;
    }
    // Every name is a live run's: this one's is its own by the process id, unlocked.
    return first.substr(0, dot) + "-" + std::to_string(::getpid()) + first.substr(dot);
}

void Trace::ReleaseLog()
{
    std::lock_guard<std::mutex> lock(claimedMutex);
    for (int fd : claimed)
        ::close(fd);
    claimed.clear();
}

bool Trace::IsOpen() const
{
    return state_->stream.is_open();
}

std::string Trace::ToUTF8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (; *text; ++text)
        Utf8::Append(out, static_cast<char32_t>(*text));
    return out;
}

void Trace::UserLogCurrentException(const char* file, unsigned long line, const wchar_t* kind,
                                    const wchar_t* name)
{
    try
    {
        if (std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
        UserLog(file, line, L"Unknown exception for %ls %ls", kind, name);
    }
    catch (const std::exception& e)
    {
        UserLog(file, line, L"Exception [%s] for %ls %ls", e.what(), kind, name);
    }
    catch (...)
    {
        UserLog(file, line, L"Unknown exception for %ls %ls", kind, name);
    }
}

void Trace::UserLog(const char* file, unsigned long line, const wchar_t* format, ...)
{
    Trace* trace = Instance();
    if (!trace || !format)
        return;
    wchar_t buffer[kMessageChars];
    va_list args;
    va_start(args, format);
    int written = std::vswprintf(buffer, kMessageChars, format, args);
    va_end(args);
    if (written < 0)
    {
        // vswprintf reports a cut result as a failure; the buffer then holds what fitted, or
        // nothing when a conversion failed.
        buffer[kMessageChars - 1] = L'\0';
    }
    trace->AddUserLogBuffer(file, line, buffer);
}

void Trace::Dump(const char*, unsigned long, const wchar_t*, ...) {}

void Trace::LogToFile(const char* file, unsigned long line, const wchar_t* text)
{
    State& s = *state_;
    if (!s.stream.is_open())
        return;
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    const wchar_t* message = text ? text : L"";
    if (sameFile(file, s.previousFile) && line == s.previousLine && s.previousMessage == message)
    {
        ++s.repeatCount;
        return;
    }
    if (s.repeatCount > 0)
    {
        wchar_t repeat[kPrefixChars];
        std::swprintf(repeat, kPrefixChars, L"last message repeated %d times",
                      static_cast<int>(s.repeatCount));
        DoLogToFile(file, line, repeat);
    }
    s.repeatCount = 0;
    s.previousFile = file;
    s.previousLine = line;
    s.previousMessage = message;
    DoLogToFile(file, line, text);
}

void Trace::DoLogToFile(const char* file, unsigned long line, const wchar_t* text)
{
    State& s = *state_;
    if (!s.stream.is_open())
        return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char timeText[256];
    if (std::strftime(timeText, sizeof timeText, "%H:%M:%S-%d/%m/%Y", &local) == 0)
        timeText[0] = '\0';
    // The file name is the caller's narrow (UTF-8) text; it goes to the file byte for byte.
    char prefix[kPrefixChars];
    int length = std::snprintf(prefix, sizeof prefix, "[%s:%d-%s]", file ? file : "", static_cast<int>(line),
                               timeText);
    if (length < 0)
        prefix[0] = '\0';
    std::string out(prefix);
    if (text)
        out += ToUTF8(text);
    out += '\n';
    s.stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    s.stream.flush();
}
