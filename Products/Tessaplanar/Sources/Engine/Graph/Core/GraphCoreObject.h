#pragma once

#include "EngineGPU.h"

#include <cstdint>

namespace VivAvev
{
class VivAvevRenderer;
}

namespace TQ
{

// What every graph object is made with: the renderer and the small renderer on it.
struct GraphCoreInitParams
{
    boost::intrusive_ptr<TQ::GPU::Renderer> renderer;
    VivAvev::VivAvevRenderer* miniRenderer = nullptr;
};

// A plain reference count starting at 1 (engine frame, main thread); the last Release runs Destroy
// and deletes the object. Destroy breaks the cycles between elements and their pins.
class GraphCoreObject
{
public:
    GraphCoreObject() = default;
    explicit GraphCoreObject(const GraphCoreInitParams& params) : initParams(params) {}
    GraphCoreObject(const GraphCoreObject&) = delete;
    GraphCoreObject& operator=(const GraphCoreObject&) = delete;
    virtual ~GraphCoreObject() = default;

    virtual int AddRef(int n = 1) { return refCount += n; }
    virtual void Destroy() = 0;
    int Release()
    {
        if (refCount == 1)
        {
            refCount = 0;
            Destroy();
            delete this;
            return 0;
        }
        return --refCount;
    }

    GraphCoreInitParams initParams;
    int32_t refCount = 1;
};

} // namespace TQ
