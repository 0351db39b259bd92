#include "TQIntegrationLog.h"

#include "Framework/Trace.h"
#include "LibBase/System/Debug/TQLog.h"

namespace TQ
{

namespace
{
bool gRouted = false; // the sink is ours (set by RouteTo)
} // namespace

void TQIntegrationLog::RouteTo(const std::shared_ptr<Trace>& trace)
{
    if (!trace)
    {
        Stop();
        return;
    }
    // The host's log is the host's: held weakly, so the end of its run is not delayed by ours.
    std::weak_ptr<Trace> host = trace;
    gRouted = true;
    TQLog::SetSink(
        [host](const char* file, int line, const std::wstring& message)
        {
            if (std::shared_ptr<Trace> trace = host.lock())
                trace->AddUserLogBuffer(file, static_cast<unsigned long>(line), message.c_str());
        });
}

void TQIntegrationLog::Stop()
{
    if (gRouted)
        TQLog::SetSink({});
    gRouted = false;
}

} // namespace TQ
