/*
 * Hands user-log entries unchanged to the inherited LogToFile and lets debug entries fall away.
 */
#include "SystemAdapters/OSX/OSXTrace.h"

OSXTrace::OSXTrace(const char* path) : Trace(path) {}

void OSXTrace::AddDebugBuffer(const char*, unsigned long, const wchar_t*) {}

void OSXTrace::AddUserLogBuffer(const char* file, unsigned long line, const wchar_t* text)
{
    LogToFile(file, line, text);
}
