#pragma once

#include "Framework/T_Installable.h"

// The crash hook. Building the first Breakpad starts the process's crash handler, which writes one
// report per run into the "crashlogs" folder beside the log file (signal, backtrace, annotations,
// the log, preferences and settings files). Dump() writes a report of the running process without
// stopping it, at most once per run, from any thread. Reports are uploaded only when an upload
// endpoint is given, and only over HTTPS.
class Breakpad : public T_Installable<Breakpad>
{
public:
    Breakpad(const char* product, const char* logFile, const char* preferencesFile, const char* settingsFile,
             const char* id, const char* revision, const char* date, const char* uploadUrl = nullptr);
    ~Breakpad() override;

    static bool Dump();
    // True once a report of this run has been written by Dump().
    static bool HasDumped();

    // For catch blocks: logs the exception being handled under the caller's file and line
    // ("Exception [what]" for a std::exception, "Unknown exception" for anything else), then Dump().
    static void ReportException(const char* file, unsigned long line);
    // Runs `work`; an exception it throws is reported as above and Guard returns false.
    template <class Work> static bool Guard(const char* file, unsigned long line, Work&& work)
    {
        try
        {
            work();
            return true;
        }
        catch (...)
        {
            ReportException(file, line);
        }
        return false;
    }
};
