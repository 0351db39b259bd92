#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/T_Singleton.h"
#include "GPUService/GPUTypes.h"

class DisplayProperties;

// -1 unusable, 0 to 4 capability levels.
using GPULevel = int32_t;

// Measures the GPU once at start-up and classifies it into a level.
// Thread: Init and the forced-level write on the GUI thread before the engine starts; read-only after.
class GPULevelService : public T_Singleton<GPULevelService>
{
public:
    GPULevelService() = default;
    ~GPULevelService() override = default;

    bool Init(DisplayProperties* properties);
    GPULevel GetLevel() const { return level_; }
    // A level forced from the command line ("-forcelevel"); stored unchanged.
    void SetLevel(GPULevel level) { level_ = level; }
    unsigned long GetBestResolution(unsigned long size) const;
    GPUCapabilities GetCapabilities() const { return capabilities_; }
    bool HasNPOTTextureSizeSupport() const { return capabilities_.NpotTextureSupport; }
    bool CopyModesSupported() const { return copyModes_; }

    std::wstring getVertexVersionStringFromCaps() const;
    std::wstring getPixelVersionStringFromCaps() const;
    static GPULevel GetLevelFromVertexVersionString(const std::wstring& version);
    static GPULevel GetLevelFromPixelVersionString(const std::wstring& version);
    static GPULevel CalculateGPULevel(GPULevel vertex, GPULevel pixel);

    // Classifies a capability record as Init does (without a renderer); true when usable.
    bool Classify(const GPUCapabilities& capabilities);
    // Reads "-forcelevel N" from a command line; true when one was given and stored.
    bool ApplyForcedLevel(int argc, const char* const* argv);

    // The lines of the capability dump ("   Name=value"), in record order.
    static std::vector<std::wstring> DescribeCapabilities(const GPUCapabilities& capabilities);

    void Close() {}

private:
    void DumpCapabilities() const;

    GPUCapabilities capabilities_;
    GPULevel level_ = -1;
    bool copyModes_ = false;
};
