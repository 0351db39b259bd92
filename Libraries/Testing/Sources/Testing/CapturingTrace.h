/*
 * Keeps user-log text in a vector that one mutex guards for writer and queries alike, so a test
 * can look while other threads still log; debug text is dropped.
 */
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "Framework/Trace.h"

// Records what reaches the user log while it is installed; lines may come from any thread.
class CapturingTrace : public Trace
{
public:
    CapturingTrace() : Trace(nullptr) {}
    void AddDebugBuffer(const char*, unsigned long, const wchar_t*) override {}
    void AddUserLogBuffer(const char*, unsigned long, const wchar_t* text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(text);
    }
    // Returns a copy made under the lock, so the caller can walk it while more lines arrive.
    std::vector<std::wstring> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    bool Contains(const std::wstring& part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& line : lines)
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }
    // How many lines contain `part`.
    size_t Count(const std::wstring& part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        // A line holding the part twice adds one: for "ab", the lines "abab" and "b" give 1.
        for (const auto& line : lines)
            n += line.find(part) != std::wstring::npos ? 1 : 0;
        return n;
    }

    std::mutex mutex;
    std::vector<std::wstring> lines;
};
