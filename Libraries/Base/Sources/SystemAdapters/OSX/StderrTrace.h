#pragma once

#include "Framework/Trace.h"

// The user log of a command-line program: each entry goes to standard error as
// "[file:line] message", with nothing kept in a file. Debug entries are dropped.
class StderrTrace : public Trace
{
public:
    StderrTrace();
    void AddDebugBuffer(const char* file, unsigned long line, const wchar_t* text) override;
    void AddUserLogBuffer(const char* file, unsigned long line, const wchar_t* text) override;
};
