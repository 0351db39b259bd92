#pragma once

#include "Graph/Core/GraphCoreObject.h"

namespace TQ
{

using GraphDataInitParams = GraphCoreInitParams;

// Base of the engine-side mirror and its data objects: counted like the graph's objects (the
// renderers, a plain count starting at 1; the last Release runs Destroy and deletes the object).
class GraphDataObject : public GraphCoreObject
{
public:
    explicit GraphDataObject(const GraphDataInitParams& params) : GraphCoreObject(params) {}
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
