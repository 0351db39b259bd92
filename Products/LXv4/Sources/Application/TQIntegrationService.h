#pragma once

#include <cstdint>

#include "Framework/T_Installable.h"

class DisplayProperties;
class wxWindow;
namespace GPU
{
class Renderer;
}
namespace PlatformGL
{
class GLContext;
}

// Options the engine driver hands to the integration service when it makes an engine.
struct TQINTEGRATION_INTEGRATION_OPTIONS
{
    uint8_t showCursor = 1;
    uint8_t reserved = 0;
    int32_t value = 0;
};

// The engine-side object of the outside integration library, which renders a mapping file
// standalone. The driver calls the library's service object through it by role; negative results
// are failures. Engine thread, except construction and the final stop (UI thread).
class TQIntegrationServiceEngine
{
public:
    virtual ~TQIntegrationServiceEngine() = default;

    // New display properties of the mapping canvas size for the window (left unset, with a log
    // line, when the canvas size cannot be read).
    virtual void CreateSlaveDisplayProperties(DisplayProperties** properties, wxWindow* window) = 0;
    virtual int LaunchEngine(PlatformGL::GLContext* context) = 0;

    virtual int InitGraph(GPU::Renderer& renderer) = 0;
    virtual void CloseGraph() = 0;
    virtual int PrepareFrame() = 0;
    virtual void BeginZoneList() = 0;
    virtual void SetZoneTexture(const uint32_t* zoneId, const uint32_t* textureName) = 0;
    virtual int Present() = 0;
    virtual bool IsRunning() = 0;
    virtual void StopEngine() = 0;
};

// The installed integration service (the link with the mapping program). Mode 1 is the live link,
// 2 standalone rendering of the mapping file. UI thread.
class TQIntegrationService : public T_Installable<TQIntegrationService>
{
public:
    ~TQIntegrationService() override = default;

    virtual int GetMode() = 0;
    virtual void RegenerateGPULayout() = 0;
    virtual bool InTheMappingFileAreThereAnyFullscreenWindowsEnabled() = 0;
    // A new engine owned by the caller, or null when the library's functions are missing.
    virtual TQIntegrationServiceEngine*
    CreateIntServiceEngine(TQINTEGRATION_INTEGRATION_OPTIONS& options) = 0;
};
