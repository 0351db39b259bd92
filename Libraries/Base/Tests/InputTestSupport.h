#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Framework/Observer.h"
#include "Framework/Trace.h"
#include "Services/Channel.h"

namespace inputtest
{
// Records what reaches the user log while it is installed.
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
    std::vector<std::wstring> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

    std::mutex mutex;
    std::vector<std::wstring> lines;
};

// Installs a CapturingTrace for the scope and removes it afterwards.
struct ScopedTrace
{
    ScopedTrace()
    {
        trace = new CapturingTrace;
        Trace::Install(trace);
    }
    ~ScopedTrace() { Trace::Uninstall(); }
    CapturingTrace* trace;
};

// Counts notifications and remembers the value seen at each.
class RecordingObserver : public Observer
{
public:
    void ObserverUpdate(Observable& o, ObservableData*) override
    {
        values.push_back(static_cast<Channel&>(o).GetValue());
    }
    std::vector<float> values;
};
} // namespace inputtest
