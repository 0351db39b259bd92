/*
 * Starts CrashReporter once per process with annotations, files to attach and a report folder, and
 * lets running code request one report without a crash. The constructor hands its arguments to a
 * function-local static, so those of a later Breakpad have no effect. ReportException logs and
 * then goes through Dump, so both share the flag that limits the requested reports.
 */
#include "Framework/Breakpad.h"

#include "Files/UserHome.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <string>

#include "Crash/CrashReporter.h"
#include "Framework/Trace.h"

namespace
{
// Goes from 0 to 1 once: a run writes at most one requested report.
std::atomic<int> simulatedReport{0};

// "/var/log/a.log" gives "/var/log" and a bare "a.log" gives ".". "/a.log" gives an empty string,
// to which the caller appends "/crashlogs", so the result is still an absolute path.
std::string folderOf(const std::string& file)
{
    std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

// The user's cache folder after the XDG rules, for reports of a program without a log file.
std::string cacheFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // The XDG rules accept absolute paths only, so a relative value is ignored like an unset one.
    if (cache && cache[0] == '/')
        return cache;
    const std::string home = UserHome::Find();
    return home.empty() ? std::string() : home + "/.cache";
}

// A std::string must not be built from a null pointer; a null argument becomes empty text here.
std::string text(const char* s)
{
    return s ? s : "";
}

// Builds the reporter once per process, the first time a Breakpad is made.
struct InitCrashpadClass
{
    InitCrashpadClass(const char* product, const char* logFile, const char* preferencesFile,
                      const char* settingsFile, const char* id, const char* revision, const char* date,
                      const char* uploadUrl)
    {
        CrashReporter::Settings settings;
        settings.product = text(product);
        settings.annotations = {{"prod", text(product)},
                                {"product", text(product)},
                                {"id", text(id)},
                                {"revision", text(revision)},
                                {"date", text(date)}};
        if (!text(logFile).empty())
            settings.attachments.push_back({"logfile", logFile});
        if (!text(preferencesFile).empty())
            settings.attachments.push_back({"preferencesfile", preferencesFile});
        if (!text(settingsFile).empty())
            settings.attachments.push_back({"settingsfile", settingsFile});

        if (!text(logFile).empty())
            settings.databaseFolder = folderOf(logFile) + "/crashlogs";
        else
        {
            // With product "demo", home "/home/u" and no XDG_CACHE_HOME, the folder becomes
            // "/home/u/.cache/demo/crashlogs".
            std::string cache = cacheFolder();
            if (!cache.empty())
                settings.databaseFolder = cache + "/" + settings.product + "/crashlogs";
        }
        // With neither a log file nor a cache folder there is no place for reports, so the
        // reporter is not started.
        if (settings.databaseFolder.empty())
            return;
        settings.uploadUrl = text(uploadUrl);
        if (CrashReporter::Start(settings) == CrashReporter::StartResult::UploadUrlRefused)
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Crash reports are not uploaded: the upload address must be an https:// address");
    }
};

void InitCrashpad(const char* product, const char* logFile, const char* preferencesFile,
                  const char* settingsFile, const char* id, const char* revision, const char* date,
                  const char* uploadUrl)
{
    // The language runs this initialisation once, even when several threads arrive together; the
    // others wait until it is done.
    static InitCrashpadClass once(product, logFile, preferencesFile, settingsFile, id, revision, date,
                                  uploadUrl);
}

void CrashpadSimulateCrash()
{
    CrashReporter::WriteReport("unexpected state");
}
} // namespace

Breakpad::Breakpad(const char* product, const char* logFile, const char* preferencesFile,
                   const char* settingsFile, const char* id, const char* revision, const char* date,
                   const char* uploadUrl)
{
    InitCrashpad(product, logFile, preferencesFile, settingsFile, id, revision, date, uploadUrl);
}

Breakpad::~Breakpad() = default;

bool Breakpad::Dump()
{
    int expected = 0;
    // Only the caller that changes 0 to 1 writes the report, even with several threads here; the
    // others skip it and still return true.
    if (simulatedReport.compare_exchange_strong(expected, 1))
        CrashpadSimulateCrash();
    return true;
}

bool Breakpad::HasDumped()
{
    return simulatedReport.load() != 0;
}

void Breakpad::ReportException(const char* file, unsigned long line)
{
    try
    {
        // Rethrowing lets the handlers below sort the exception by type. Outside a catch block the
        // pointer is null and the plain log line follows.
        if (std::exception_ptr current = std::current_exception())
            std::rethrow_exception(current);
        Trace::UserLog(file, line, L"%ls", L"Unknown exception");
    }
    catch (const std::exception& e)
    {
        Trace::UserLog(file, line, L"Exception [%s]", e.what());
    }
    catch (...)
    {
        Trace::UserLog(file, line, L"%ls", L"Unknown exception");
    }
    Dump();
}
