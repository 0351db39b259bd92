#pragma once

#include <memory>

class Trace;

namespace TQ
{

// The mapping engine's log (TQLog) inside a host: every line goes to the log the host handed over,
// for as long as the host keeps it; without one, lines go to standard error.
class TQIntegrationLog
{
public:
    static void RouteTo(const std::shared_ptr<Trace>& trace);
    // Ends the routing RouteTo set up (a sink someone else set stays).
    static void Stop();
};

} // namespace TQ
