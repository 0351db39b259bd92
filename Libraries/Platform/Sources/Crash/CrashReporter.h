#pragma once

#include <string>
#include <utility>
#include <vector>

// The process's crash reporter. Started once per process; afterwards a fatal signal (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT) or WriteReport() adds a report to this run's report file in the
// database folder, and the process either dies as it would have (signal) or goes on (WriteReport).
// Reports stay on the machine unless an upload endpoint is set, and are only sent over HTTPS.
namespace CrashReporter
{
struct Settings
{
    std::string product;
    // Where report files go; created when missing. Empty: no reports.
    std::string databaseFolder;
    // Key/value pairs written into every report (at most 64; keys cut to 255 and values to 511 bytes).
    std::vector<std::pair<std::string, std::string>> annotations;
    // Files copied into every report as they are at the moment of the report: name, path.
    std::vector<std::pair<std::string, std::string>> attachments;
    // Empty: reports stay on the machine. Otherwise an https:// address; reports of earlier runs
    // are sent there in the background after Start.
    std::string uploadUrl;
    // Tests that only write reports on request leave the process's signal handling alone.
    bool installSignalHandlers = true;
};

enum class StartResult
{
    Started,
    AlreadyStarted,
    NoDatabase,       // empty folder, or it could not be made
    UploadUrlRefused, // started, but the endpoint is not HTTPS: nothing will be uploaded
};

StartResult Start(const Settings& settings);
bool IsStarted();

// Adds a report of the running process (backtrace of the calling thread) to this run's report
// file; false when the reporter is not started or the file could not be written.
bool WriteReport(const char* reason);

// This run's report file (it exists once a report was written).
std::string ReportPath();

// Only https:// addresses (any case in the scheme) with a host are acceptable endpoints.
bool IsAcceptableUploadUrl(const std::string& url);

// Sends every report file of the folder that has not been sent yet except this run's, renaming
// each one sent to "<name>.sent". Returns the number sent, or -1 when the address is refused.
// The collector's certificate is checked against the system's authorities, or against the
// authorities in caFile when it is given.
int UploadPendingReports(const std::string& folder, const std::string& url, std::string* error = nullptr,
                         const std::string& caFile = std::string());

// The report file name prefix and suffix of a run ("crash-<time>-<pid>.txt").
constexpr const char* kReportPrefix = "crash-";
constexpr const char* kReportSuffix = ".txt";

// Resets the one-per-process state so tests can start the reporter again; not for the program.
void ResetForTests();
} // namespace CrashReporter
