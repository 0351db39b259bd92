#pragma once

// The interface between Morvane and the integration library, the shared object that loads a mapping
// file and renders its zones, from textures Morvane hands over each frame, while the mapping
// program does not run. Both sides are built from this header: it holds nothing but the interface
// (no code of either side), so the shared object includes it without Morvane's foundation.

#include <cstdint>
#include <memory>
#include <vector>

#include "Application/InterProcess/TQSharedMemoryData.h"
#include "Model/RenderLayers/RenderZoneInfo.h"

class Trace;
class StringService;
class System;
class Breakpad;

#pragma pack(push, 4)
struct TQINTEGRATION_INTEGRATION_OPTIONS
{
    uint8_t showCursor = 1;
    uint8_t reserved = 0;
    int32_t value = 0;
};

// The context of Morvane's renderer, whose textures the library's contexts share: an EGL context,
// the EGL display it was made on, and whether that display can show windows (X11) or draws
// offscreen only.
struct TQINTEGRATION_LAUNCH_PARAMS
{
    int32_t reserved = 0;
    void* glContext = nullptr;
    void* glDisplay = nullptr;
    int32_t windows = 0;
};

// One zone's picture: a GL_TEXTURE_2D name of the shared context and its size in pixels.
struct TQINTEGRATION_ZONE_TEXTURE
{
    uint32_t textureName = 0;
    int32_t width = 0;
    int32_t height = 0;
};
#pragma pack(pop)

class ITQMappingObject
{
public:
    virtual int Release() = 0;
    virtual int AddRef() = 0;
    virtual int RegenerateGPULayout() = 0;
    virtual bool AnyFullscreenWindowEnabled() = 0;
    virtual int GetRenderZoneCount() = 0;
    virtual int GetRenderZones(std::vector<TQ_IPC_DATA::RenderZoneInfo>* zones) = 0;
    virtual int GetCanvasInfo(TQ_IPC_DATA::CanvasInfo* canvas) = 0;

protected:
    virtual ~ITQMappingObject() = default;
};

class ITQIntegrationService
{
public:
    virtual int Release() = 0;
    virtual int AddRef() = 0;
    // Negative on failure; on success `mapping` holds one reference for the caller.
    virtual int LoadMappingFile(const char* path, ITQMappingObject** mapping, int32_t x, int32_t y) = 0;
    virtual int InitEngine(TQINTEGRATION_INTEGRATION_OPTIONS* options, ITQMappingObject* mapping) = 0;
    virtual int LaunchEngine(TQINTEGRATION_LAUNCH_PARAMS* parameters) = 0;
    virtual int BeginFrame() = 0;
    virtual int SetZoneTexture(const uint32_t* zoneId, const TQINTEGRATION_ZONE_TEXTURE* texture) = 0;
    virtual int StopEngine() = 0;
    virtual int SetBlackout(bool on) = 0;

protected:
    virtual ~ITQIntegrationService() = default;
};

// Results of CreateTQIntegrationService besides 0: the library could not set up its graphics.
constexpr int kTQIntegrationNoGraphics = -200;
constexpr int kTQIntegrationGraphicsTooOld = -201;
// What LoadMappingFile answers when there is no library to load the mapping with.
constexpr int kTQIntegrationStandaloneUnavailable = -300;

// The shared object: its file in the program folder's "Frameworks", and its two entry points (C
// names). A library whose interface version differs from the program's is not used.
constexpr const char* kTQIntegrationLibraryFile = "libTQIntegrationDLL.so";
constexpr const char* kTQIntegrationCreateEntry = "CreateTQIntegrationService";
constexpr const char* kTQIntegrationVersionEntry = "TQIntegrationInterfaceVersion";
constexpr int kTQIntegrationInterfaceVersion = 1;

// Makes the service (one reference for the caller). The three flags tell the program which message
// to show when the result is -200 or -201.
using TQIntegrationCreateFunction = int(const std::shared_ptr<Trace>& trace,
                                        const std::shared_ptr<StringService>& strings,
                                        const std::shared_ptr<System>& system,
                                        const std::shared_ptr<Breakpad>& breakpad,
                                        ITQIntegrationService** service, bool* noGraphics,
                                        bool* graphicsTooOld, bool* otherFailure);
using TQIntegrationVersionFunction = int();
