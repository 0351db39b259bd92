#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Framework/T_Installable.h"

// The user log: "log:log.txt", UTF-8, one line per entry "[file:line-HH:MM:SS-dd/mm/YYYY]message".
// Identical consecutive entries are counted and reported once as "last message repeated %d times"
// before the next different entry. Callers pass their file name (__FILE_NAME__) and line:
//     Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not open %ls", path);
// UserLog may be called from any thread; before a Trace is installed, and after the end of the
// run releases it, calls do nothing.
class Trace : public T_Installable<Trace>
{
public:
    // Opens (and empties) the file at the narrow path; a null path or a file that cannot be
    // opened leaves the log closed and every entry is dropped.
    explicit Trace(const char* path);
    ~Trace() override;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    virtual void AddDebugBuffer(const char* file, unsigned long line, const wchar_t* text) = 0;
    virtual void AddUserLogBuffer(const char* file, unsigned long line, const wchar_t* text) = 0;

    static void UserLog(const char* file, unsigned long line, const wchar_t* format, ...);
    // Inside a catch block: logs the exception being handled as "Exception [what] for KIND NAME", or
    // "Unknown exception for KIND NAME" when it is not a standard exception.
    static void UserLogCurrentException(const char* file, unsigned long line, const wchar_t* kind,
                                        const wchar_t* name);
    // Debug tracing entry point; kept for callers, writes nothing.
    static void Dump(const char* file, unsigned long line, const wchar_t* format, ...);

    bool IsOpen() const;

    // Moves the log of the previous run at the narrow path ("…/log.txt") aside as "…/log.1.txt"
    // (replacing an older one) before a new run empties it; false when there was none to keep or
    // it could not be moved.
    static bool KeepPrevious(const char* path);
    // The log this run writes, claimed until ReleaseLog or the end of the process: an advisory lock
    // on the file, which the system drops when the process ends, keeps another run from moving or
    // emptying it.
    // The log at the narrow path when no live run holds it (the previous run's moved aside by
    // KeepPrevious); else the first free one of "…/log-2.txt", "…/log-3.txt", … (each with its own
    // "…/log-2.1.txt"). The path itself when the folder cannot be written.
    static std::string ClaimLog(const char* path);
    // The run is done with its logs: the claims are let go (before a restart, so that the program
    // started in this one's place writes the narrow log again and keeps this run's beside it).
    static void ReleaseLog();

    // Wide text (UTF-32) to UTF-8; code points that are not characters become U+FFFD.
    static std::string ToUTF8(const wchar_t* text);

protected:
    void LogToFile(const char* file, unsigned long line, const wchar_t* text);
    void DoLogToFile(const char* file, unsigned long line, const wchar_t* text);

private:
    struct State;
    std::unique_ptr<State> state_;
};
