#pragma once

#include <atomic>
#include <cstdint>

// Base of render zones and render layers: a reference count that starts at 1. The last Release
// calls Destroy and deletes the object. UI thread only (the engine copies into its own mirror).
class RenderLayerObject
{
public:
    RenderLayerObject() = default;
    virtual ~RenderLayerObject() = default;
    RenderLayerObject(const RenderLayerObject&) = delete;
    RenderLayerObject& operator=(const RenderLayerObject&) = delete;

    virtual int32_t AddRef() { return ++count_; }
    virtual void Destroy() = 0;
    int32_t Release()
    {
        const int32_t left = --count_;
        if (left == 0)
        {
            Destroy();
            delete this;
        }
        return left;
    }
    int32_t GetRefCount() const { return count_; }

private:
    int32_t count_ = 1;
};
