#pragma once

#include "EngineGPU.h"

#include <cstdint>

namespace VivAvev
{
class VivAvevRenderer;
}

namespace TQ
{

struct GraphDataInitParams
{
    boost::intrusive_ptr<TQ::GPU::Renderer> renderer;
    VivAvev::VivAvevRenderer* miniRenderer = nullptr;
};

// Base of the engine-side mirror and its data objects: the renderers and a plain count starting at
// 1 (engine frame, main thread). The last Release runs Destroy and deletes the object.
class GraphDataObject
{
public:
    explicit GraphDataObject(const GraphDataInitParams& params) : initParams(params) {}
    GraphDataObject(const GraphDataObject&) = delete;
    GraphDataObject& operator=(const GraphDataObject&) = delete;
    virtual ~GraphDataObject() = default;
    virtual int AddRef() { return ++refCount; }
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

    GraphDataInitParams initParams;
    int32_t refCount = 1;
};

// Holds one reference on a data object or a model object with AddRef/Release, released on reset.
template <class T_> class T_Held
{
public:
    T_Held() = default;
    explicit T_Held(T_* p) : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    T_Held(const T_Held& o) : T_Held(o.p_) {}
    T_Held& operator=(const T_Held& o)
    {
        reset(o.p_);
        return *this;
    }
    ~T_Held() { reset(); }
    void reset(T_* p = nullptr)
    {
        if (p)
            p->AddRef();
        T_* old = p_;
        p_ = p;
        if (old)
            old->Release();
    }
    T_* get() const { return p_; }
    T_* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T_* p_ = nullptr;
};

} // namespace TQ
