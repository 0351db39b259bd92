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
};
