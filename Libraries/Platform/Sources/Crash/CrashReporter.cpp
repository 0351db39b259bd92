/*
 * Appends crash reports to one text file per run and uploads the files of earlier runs. Start
 * fills a single process-wide State and sets its started flag last; writeReport refuses to run
 * until that flag is set and from then on only reads the prepared data. Fatal signals and
 * WriteReport both end in writeReport, which lets one section through at a time by way of the
 * writing flag. Uploading is separate from reporting: it scans the folder, skips this run's file
 * and renames what was sent so that the next scan passes over it.
 */
#include "Crash/CrashReporter.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <curl/curl.h>

// Everything a report needs is prepared at Start into fixed buffers, so that writing a report in a
// signal handler only calls async-signal-safe functions (open, read, write, close, backtrace after
// it was warmed up).
namespace
{
constexpr int kMaxAnnotations = 64;
constexpr int kMaxAttachments = 8;
constexpr std::size_t kPathBytes = 4096;
// Large enough for the worst case Start can build: 534 bytes for the product lines plus 64
// annotations of at most 770 bytes each is 49814, below 65535.
constexpr std::size_t kHeaderBytes = 64 * 1024;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

struct Attachment
{
    char name[64];
    char path[kPathBytes];
};

struct State
{
    std::atomic<bool> started{false};
    // 0 when no report is being written, 1 while a thread is inside writeReport.
    std::atomic<int> writing{0};
    char reportPath[kPathBytes] = {};
    char header[kHeaderBytes] = {}; // product and annotations, ready to write
    std::size_t headerLength = 0;
    Attachment attachments[kMaxAttachments] = {};
    int attachmentCount = 0;
    // What each signal did before Start, in the order of kFatalSignals; ResetForTests puts these
    // back.
    struct sigaction previous[sizeof kFatalSignals / sizeof kFatalSignals[0]] = {};
    // Guards the restore in ResetForTests: previous holds real entries only after the handlers
    // were installed.
    bool handlersInstalled = false;
    // Allocated by the first Start that installs handlers and kept through ResetForTests, so a
    // later Start does not register a second one.
    char* alternateStack = nullptr;
};

// Start calls this before it installs any handler, so the static is already constructed when a
// signal arrives.
State& state()
{
    static State s;
    return s;
}

std::mutex& startMutex()
{
    static std::mutex m;
    return m;
}

// --- async-signal-safe helpers ---

void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0)
    {
        // write may take only part of the data, so the loop advances by what was accepted. An
        // interrupted call is repeated; any other error drops the rest without telling the caller.
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

// Formats without printf, which is not async-signal-safe. Digits come out lowest first and are
// reversed at the end: -120 is collected as "021-" and written as "-120".
void writeNumber(int fd, long long value)
{
    char digits[32];
    int i = 0;
    bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest long long, whose positive
    // counterpart does not fit the signed type.
    unsigned long long v =
        negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // The body runs at least once so that zero is written as "0".
    do
    {
        digits[i++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i < 30);
    if (negative)
        digits[i++] = '-';
    char out[32];
    for (int j = 0; j < i; ++j)
        out[j] = digits[i - 1 - j];
    writeAll(fd, out, static_cast<std::size_t>(i));
}

// Returns literals only, so it can be used inside the handler.
const char* signalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Copies through a small stack buffer, as heap allocation is not allowed in a signal handler. A
// file that cannot be opened leaves a note in the report instead of ending it.
void copyFile(int out, const char* path)
{
    int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
    {
        writeText(out, "(not readable)\n");
        return;
    }
    char buffer[4096];
    for (;;)
    {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        writeAll(out, buffer, static_cast<std::size_t>(n));
    }
    close(in);
}

// One report section; the file of the run is created by the first report and extended by later
// ones, so a run leaves one report file.
bool writeReport(int signal, const char* reason)
{
    State& s = state();
    // A signal that arrives after the handlers are installed but before Start has finished ends
    // here, and the handler then just raises it again.
    if (!s.started.load())
        return false;
    // Two threads failing at once write one after the other's section, not interleaved.
    // A report interrupted by a fault on its own thread would wait forever: give up waiting
    // after about two seconds and write anyway.
    int expected = 0;
    for (int tries = 0; !s.writing.compare_exchange_weak(expected, 1) && tries < 2000; ++tries)
    {
        // A failed exchange stores the value it found in expected. Without this reset the next try
        // would compare against 1 and succeed while the other report is still being written.
        expected = 0;
        usleep(1000);
    }
    // O_APPEND puts every section after the earlier ones; the file is readable and writable by its
    // owner only.
    int fd = open(s.reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        // Released on this path too, otherwise the next report would wait out the full two
        // seconds.
        s.writing.store(0);
        return false;
    }
    writeText(fd, "=== crash report ===\n");
    writeAll(fd, s.header, s.headerLength);
    writeText(fd, "pid: ");
    writeNumber(fd, static_cast<long long>(getpid()));
    writeText(fd, "\ntime: ");
    writeNumber(fd, static_cast<long long>(time(nullptr)));
    writeText(fd, "\n");
    // Zero is not a signal number; WriteReport passes it to mark a requested report.
    if (signal)
    {
        writeText(fd, "signal: ");
        writeNumber(fd, signal);
        writeText(fd, " (");
        writeText(fd, signalName(signal));
        writeText(fd, ")\n");
    }
    else
    {
        writeText(fd, "signal: none (report requested: ");
        writeText(fd, reason ? reason : "");
        writeText(fd, ")\n");
    }
    writeText(fd, "backtrace:\n");
    void* frames[128];
    int count = backtrace(frames, 128);
    // Writes straight to the descriptor, whereas backtrace_symbols would allocate memory.
    backtrace_symbols_fd(frames, count, fd);
    for (int i = 0; i < s.attachmentCount; ++i)
    {
        writeText(fd, "--- attachment ");
        writeText(fd, s.attachments[i].name);
        writeText(fd, " (");
        writeText(fd, s.attachments[i].path);
        writeText(fd, ") ---\n");
        copyFile(fd, s.attachments[i].path);
        writeText(fd, "\n--- end of attachment ");
        writeText(fd, s.attachments[i].name);
        writeText(fd, " ---\n");
    }
    writeText(fd, "=== end of crash report ===\n");
    // Pushes the section to disk before the handler raises the signal again and the process ends.
    fsync(fd);
    close(fd);
    s.writing.store(0);
    return true;
}

void onFatalSignal(int signal, siginfo_t*, void*)
{
    writeReport(signal, nullptr);
    // The handler was installed with SA_RESETHAND: the default action now ends the process as it
    // would have without us (core dump included).
    raise(signal);
}

void appendHeader(State& s, const std::string& text)
{
    // One byte is held back for the terminator, so text that does not fit is cut rather than
    // written past the buffer.
    std::size_t room = sizeof s.header - 1 - s.headerLength;
    std::size_t n = text.size() < room ? text.size() : room;
    std::memcpy(s.header + s.headerLength, text.data(), n);
    s.headerLength += n;
    s.header[s.headerLength] = '\0';
}

// Values are written on one line each; line breaks in them would fake further keys.
std::string oneLine(const std::string& text, std::size_t limit)
{
    std::string out = text.substr(0, limit);
    for (char& c : out)
        if (c == '\n' || c == '\r')
            c = ' ';
    return out;
}

// Creates each level in turn: for "/a/b" the search starts behind the leading slash and yields
// "/a", then "/a/b". A level that exists already is accepted.
bool makeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos)
    {
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info
    {
    };
    // EEXIST is also reported when a plain file has that name, so the result depends on the path
    // really being a directory.
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The UTC time has a resolution of one second; the process id keeps runs started in the same
// second apart.
std::string runFileName()
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return std::string(CrashReporter::kReportPrefix) + stamp + "-" + std::to_string(getpid()) +
           CrashReporter::kReportSuffix;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The length test comes first because the subtraction would wrap around for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Claims the whole block as handled, since a smaller count makes curl abort the transfer. Without
// a callback curl would print the answer to standard output.
std::size_t ignoreBody(char*, std::size_t size, std::size_t count, void*)
{
    return size * count;
}

// Posts one file as a multipart form and succeeds only on a 2xx answer. On failure it describes
// the cause in error, if given.
bool uploadOne(const std::string& url, const std::string& file, std::string* error, const std::string& caFile)
{
    CURL* curl = curl_easy_init();
    if (!curl)
    {
        if (error)
            *error = "curl could not be initialised";
        return false;
    }
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "upload_file_minidump");
    curl_mime_filedata(part, file.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    // HTTPS only, redirects included; certificates are verified (curl's default, stated here).
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    // Keeps curl from using signals for its timeouts, which matters because uploads run on a
    // background thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ignoreBody);
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The handle refers to the form during the transfer, so the form is freed only after
    // curl_easy_perform.
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
    {
        if (error)
            *error = curl_easy_strerror(code);
        return false;
    }
    // curl reports CURLE_OK for a completed exchange even when the server answers 404 or 500.
    if (status < 200 || status >= 300)
    {
        if (error)
            *error = "the collector answered " + std::to_string(status);
        return false;
    }
    return true;
}
} // namespace

namespace CrashReporter
{
bool IsAcceptableUploadUrl(const std::string& url)
{
    static const char scheme[] = "https://";
    if (url.size() <= sizeof scheme - 1)
        return false;
    for (std::size_t i = 0; i < sizeof scheme - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    char host = url[sizeof scheme - 1];
    return host != '/' && host != '?' && host != '#' && host != ' ';
}

StartResult Start(const Settings& settings)
{
    std::lock_guard<std::mutex> lock(startMutex());
    State& s = state();
    if (s.started.load())
        return StartResult::AlreadyStarted;
    if (!makeFolders(settings.databaseFolder))
        return StartResult::NoDatabase;

    std::string path = settings.databaseFolder + "/" + runFileName();
    // Leaves room for the terminator that strcpy adds to the fixed buffer.
    if (path.size() >= kPathBytes)
        return StartResult::NoDatabase;
    std::strcpy(s.reportPath, path.c_str());

    s.headerLength = 0;
    appendHeader(s, "product: " + oneLine(settings.product, 511) + "\nannotations:\n");
    int n = 0;
    for (const auto& [key, value] : settings.annotations)
    {
        if (n++ >= kMaxAnnotations)
            break;
        appendHeader(s, "  " + oneLine(key, 255) + "=" + oneLine(value, 511) + "\n");
    }
    s.attachmentCount = 0;
    for (const auto& [name, file] : settings.attachments)
    {
        // Entries with an empty or overlong path, and those beyond the eighth kept, are skipped
        // without failing Start.
        if (file.empty() || s.attachmentCount >= kMaxAttachments || file.size() >= kPathBytes)
            continue;
        Attachment& a = s.attachments[s.attachmentCount++];
        std::snprintf(a.name, sizeof a.name, "%s", oneLine(name, sizeof a.name - 1).c_str());
        std::strcpy(a.path, file.c_str());
    }

    // backtrace() loads its unwinder on first use, which must not happen inside a signal handler.
    void* warm[4];
    backtrace(warm, 4);

    if (settings.installSignalHandlers)
    {
        if (!s.alternateStack)
        {
            // Reports of a stack overflow need a stack of their own.
            const std::size_t size = 256 * 1024;
            s.alternateStack = new char[size];
            stack_t stack{};
            stack.ss_sp = s.alternateStack;
            stack.ss_size = size;
            sigaltstack(&stack, nullptr);
        }
        struct sigaction action
        {
        };
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        // The action being replaced is saved in the same call.
        for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
            sigaction(kFatalSignals[i], &action, &s.previous[i]);
        s.handlersInstalled = true;
    }
    // Set only after path, header and attachments are complete, because writeReport takes this
    // flag as proof that they are.
    s.started.store(true);

    if (settings.uploadUrl.empty())
        return StartResult::Started;
    // The reporter is already running at this point; only the upload is refused.
    if (!IsAcceptableUploadUrl(settings.uploadUrl))
        return StartResult::UploadUrlRefused;
    // The strings are copied into the thread, which may outlive the caller's settings.
    std::thread([folder = settings.databaseFolder, url = settings.uploadUrl]
                { UploadPendingReports(folder, url, nullptr); })
        .detach();
    return StartResult::Started;
}

bool IsStarted()
{
    return state().started.load();
}

bool WriteReport(const char* reason)
{
    return writeReport(0, reason);
}

std::string ReportPath()
{
    return state().reportPath;
}

int UploadPendingReports(const std::string& folder, const std::string& url, std::string* error,
                         const std::string& caFile)
{
    if (!IsAcceptableUploadUrl(url))
    {
        if (error)
            *error = "the upload address is not an https:// address";
        return -1;
    }
    // Several threads may get here at once, and the global curl setup has to happen just once
    // before any handle is made.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Names are collected first, so no file is renamed while the folder is still being read. A
    // folder that cannot be opened gives an empty list and a result of 0, not -1.
    std::vector<std::string> pending;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            std::string name = entry->d_name;
            if (name.rfind(kReportPrefix, 0) == 0 && endsWith(name, kReportSuffix))
                pending.push_back(folder + "/" + name);
        }
        closedir(dir);
    }
    std::string current = ReportPath();
    int sent = 0;
    for (const std::string& file : pending)
    {
        // Matches by text, which works because Start builds its path the same way, as folder,
        // slash and name.
        if (file == current)
            continue;
        // The new ending ".sent" no longer matches the suffix test above. A failed upload does not
        // stop the loop, so error holds the last failure even if other files were sent.
        if (uploadOne(url, file, error, caFile) && std::rename(file.c_str(), (file + ".sent").c_str()) == 0)
            ++sent;
    }
    return sent;
}

void ResetForTests()
{
    std::lock_guard<std::mutex> lock(startMutex());
    State& s = state();
    if (s.handlersInstalled)
    {
        for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i)
            sigaction(kFatalSignals[i], &s.previous[i], nullptr);
        s.handlersInstalled = false;
    }
    s.started.store(false);
    s.reportPath[0] = '\0';
    s.headerLength = 0;
    s.attachmentCount = 0;
}
} // namespace CrashReporter
