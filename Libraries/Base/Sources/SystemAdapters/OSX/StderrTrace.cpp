/*
 * Prints user-log entries to standard error as UTF-8; the base class gets no log path.
 */
#include "SystemAdapters/OSX/StderrTrace.h"

#include <cstdio>

StderrTrace::StderrTrace() : Trace(nullptr) {}

void StderrTrace::AddDebugBuffer(const char*, unsigned long, const wchar_t*) {}

void StderrTrace::AddUserLogBuffer(const char* file, unsigned long line, const wchar_t* text)
{
    std::fprintf(stderr, "[%s:%lu] %s\n", file ? file : "", line, Trace::ToUTF8(text).c_str());
}
