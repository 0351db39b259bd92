#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Framework/Trace.h"

// Keeps the user log in memory while installed; lines may come from worker threads. Tests read
// `entries` directly once the code under test has finished.
class MemoryTrace : public Trace
{
public:
    MemoryTrace() : Trace(nullptr) {}
    void AddDebugBuffer(const char*, unsigned long, const wchar_t*) override {}
    void AddUserLogBuffer(const char*, unsigned long, const wchar_t* text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries.push_back(text);
    }
    // How many entries contain `text`.
    size_t Count(const std::wstring& text)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const auto& entry : entries)
            n += entry.find(text) != std::wstring::npos ? 1 : 0;
        return n;
    }

    std::vector<std::wstring> entries;

private:
    std::mutex mutex_;
};
