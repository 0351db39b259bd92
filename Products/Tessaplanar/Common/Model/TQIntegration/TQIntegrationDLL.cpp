#include "Model/TQIntegration/TQIntegrationDLL.h"

#include <atomic>

#include "Framework/Trace.h"

namespace
{
// The service without a mapping engine: loads nothing, renders nothing.
class StandaloneUnavailableService final : public ITQIntegrationService
{
public:
    int Release() override
    {
        int left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    int AddRef() override { return ++references_; }
    int LoadMappingFile(const char* path, ITQMappingObject** mapping, int32_t, int32_t) override
    {
        if (mapping)
            *mapping = nullptr;
        if (!reported_)
        {
            reported_ = true;
            Trace::UserLog(
                __FILE_NAME__, __LINE__,
                L"TQIntegration: standalone mapping is not available in this build (%s not loaded)",
                path ? path : "");
        }
        return kTQIntegrationStandaloneUnavailable;
    }
    int InitEngine(TQINTEGRATION_INTEGRATION_OPTIONS*, ITQMappingObject*) override
    {
        return kTQIntegrationStandaloneUnavailable;
    }
    int LaunchEngine(TQINTEGRATION_LAUNCH_PARAMS*) override { return kTQIntegrationStandaloneUnavailable; }
    int BeginFrame() override { return 0; }
    int SetZoneTexture(const uint32_t*, const TQINTEGRATION_ZONE_TEXTURE*) override { return 0; }
    int StopEngine() override { return 0; }
    int SetBlackout(bool) override { return 0; }

private:
    std::atomic<int> references_{1};
    bool reported_ = false; // one line per run, not one per reload
};
} // namespace

int CreateTQIntegrationService(const std::shared_ptr<Trace>&, const std::shared_ptr<StringService>&,
                               const std::shared_ptr<System>&, const std::shared_ptr<Breakpad>&,
                               ITQIntegrationService** service, bool* noGraphics, bool* graphicsTooOld,
                               bool* otherFailure)
{
    for (bool* flag : {noGraphics, graphicsTooOld, otherFailure})
        if (flag)
            *flag = false;
    if (!service)
        return -1;
    *service = new StandaloneUnavailableService();
    return 0;
}
