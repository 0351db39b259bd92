// The entry points of the integration library, the only symbols the shared object exports.

#include "TQIntegrationLibraryService.h"
#include "TQIntegrationLog.h"

// C linkage keeps the names unmangled, so a host can look them up by plain name.
#define TQINTEGRATION_EXPORT extern "C" __attribute__((visibility("default")))

TQINTEGRATION_EXPORT int TQIntegrationInterfaceVersion()
{
    return kTQIntegrationInterfaceVersion;
}

TQINTEGRATION_EXPORT int CreateTQIntegrationService(const std::shared_ptr<Trace>& trace,
                                                    const std::shared_ptr<StringService>&,
                                                    const std::shared_ptr<System>&,
                                                    const std::shared_ptr<Breakpad>&,
                                                    ITQIntegrationService** service, bool* noGraphics,
                                                    bool* graphicsTooOld, bool* otherFailure)
{
    // The flags are optional and are cleared before anything can fail; a failure here is told by
    // the return value alone.
    for (bool* flag : {noGraphics, graphicsTooOld, otherFailure})
        if (flag)
            *flag = false;
    if (!service)
        return -1;
    *service = nullptr;
    // No exception may cross the C boundary into the host. If construction throws, *service is
    // still null.
    try
    {
        // Routed before the service is constructed, so that anything its constructor logs can
        // already reach the host's trace.
        TQ::TQIntegrationLog::RouteTo(trace);
        *service = new TQ::TQIntegrationLibraryService();
        return 0;
    }
    catch (...)
    {
        return -1;
    }
}

// Both programs' declarations of the entry points agree with the library's.
static_assert(sizeof(&CreateTQIntegrationService) == sizeof(TQIntegrationCreateFunction*));
