#pragma once

#include "Framework/Trace.h"

// Writes user-log entries to the file; debug entries are dropped.
class OSXTrace : public Trace
{
public:
    explicit OSXTrace(const char* path);

    void AddDebugBuffer(const char* file, unsigned long line, const wchar_t* text) override;
    void AddUserLogBuffer(const char* file, unsigned long line, const wchar_t* text) override;
};
