#pragma once

#include "GPU/Renderer/Renderer.h"
#include "VivAvev/Meshes/Meshes.h"

#include <string>
#include <vector>

namespace TQ
{
class TimeService;
}

namespace VivAvev
{

namespace GPU = TQ::GPU;
class VivAvevRenderer;
class FontBMFont;

// One named stopwatch tick of the performance overlay; names hold 31 characters (longer ones are
// cut, so that every later use of the same long name finds the same tick).
struct CPerfMonitorEvent
{
    char name[32] = {};
    float start = -999999.0f;
    float stop = 999999.0f;
    int32_t depth = 0;
};

struct CPerfMonitorVariable
{
    char name[32] = {};
    float value = 0.0f;
};

// Frame times, GPU memory, stopwatch ticks and reported values, written over the first active
// swap chain with the bitmap font. Main thread only.
class DebugPerfMonitor
{
public:
    DebugPerfMonitor() = default;
    ~DebugPerfMonitor() { Destroy(); }
    int Init(VivAvevRenderer& owner, const boost::intrusive_ptr<GPU::Renderer>& renderer,
             TQ::TimeService& time);
    void StartFrame();
    void EndFrame();
    int Render(const boost::intrusive_ptr<GPU::Renderer>& renderer);
    CPerfMonitorEvent* GetPerfEvent(const char* name);
    void StartTick(const char* name);
    void StopTick(const char* name);
    void MonitorVariable(const char* name, float value);
    void Destroy();

    double frameStart = 0, frameEnd = 0, previousFrameStart = 0, previousFrameEnd = 0;
    int32_t tickDepth = 0;
    std::vector<CPerfMonitorEvent*> events;
    std::vector<CPerfMonitorVariable*> variables;
    FontBMFont* font = nullptr;
    GPU::ShaderProgram* fontProgram = nullptr;
    TQ::TimeService* time = nullptr;
    boost::intrusive_ptr<GPU::Renderer> renderer;
    bool enabled = true;

    // The megabytes the overlay shows for a byte total: whole kilobytes, divided by 1024.
    static float Megabytes(int32_t bytes) { return float(uint32_t(bytes) >> 10) * (1.0f / 1024.0f); }

private:
    double now() const;
};

// Thumbnails (160 x 100 over a checkerboard, red border, labelled) of the textures drawing code
// asked to see this frame, against the right edge of the first active swap chain.
class DebugTextureMonitor
{
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 100;

    DebugTextureMonitor() = default;
    ~DebugTextureMonitor() { Destroy(); }
    // 0, or -7 when the overlay's shader description cannot be read.
    int Init(VivAvevRenderer& owner, const boost::intrusive_ptr<GPU::Renderer>& renderer);
    void StartFrame();
    void MonitorTexture(GPU::Texture2D* texture, const std::string& name);
    int Render(const boost::intrusive_ptr<GPU::Renderer>& renderer);
    void Destroy();

    std::vector<GPU::RenderTarget2D*> copies;
    std::vector<bool> used;
    std::vector<std::string> names;
    GPU::ShaderProgram* copyProgram = nullptr;
    GPU::ShaderTexture* copyTexture = nullptr;
    GPU::ShaderProgram* finalProgram = nullptr;
    GPU::ShaderTexture* finalTexture = nullptr;
    FontBMFont* font = nullptr;
    GPU::ShaderProgram* fontProgram = nullptr;
    MeshQuad quad;
    bool enabled = true;
    boost::intrusive_ptr<GPU::Renderer> renderer;
};

} // namespace VivAvev
