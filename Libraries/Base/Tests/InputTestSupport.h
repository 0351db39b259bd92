#pragma once

#include <vector>

#include "Testing/CapturingTrace.h"
#include "Framework/Observer.h"
#include "Services/Channel.h"

namespace inputtest
{
using ::CapturingTrace;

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
