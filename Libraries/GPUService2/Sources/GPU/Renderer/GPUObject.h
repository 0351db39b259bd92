#pragma once

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

// Tessaplanar's GPU layer lives in TQ::GPU; Morvane's GPU service has classes of the same names in
// ::GPU. The two must never link into one program: Morvane reaches the mapping renderer only as a
// shared object built with hidden symbols. The math types are shared and come from ::GPU.
namespace TQ::GPU
{

// The graphics API of an object: 3 is OpenGL, the only one created; 0 marks objects tied to none.
using SZELGPUAPI = uint32_t;
constexpr SZELGPUAPI SZELGPUAPI_NONE = 0;
constexpr SZELGPUAPI SZELGPUAPI_OPENGL = 3;

// Reference-counted base of every GPU object. Objects handed out by a Create operation start at 1
// (the receiver's reference); GPUObjectNew-derived ones start at 0 and are held by intrusive
// pointers from the start. Destroy() empties the object and may run more than once.
class GPUObject
{
public:
    explicit GPUObject(SZELGPUAPI api, int32_t initialCount = 1) : api_(api), count_(initialCount) {}
    virtual ~GPUObject() = default;
    GPUObject(const GPUObject&) = delete;
    GPUObject& operator=(const GPUObject&) = delete;

    virtual void Destroy() = 0;

    SZELGPUAPI GetAPI() const { return api_; }
    int32_t GetRefCount() const { return count_.load(); }

    void AddRef() const { count_.fetch_add(1); }
    // Deletes the object when the count drops from 1 to 0.
    void Release() const
    {
        if (count_.fetch_sub(1) == 1)
            delete this;
    }

protected:
    SZELGPUAPI api_;

private:
    mutable std::atomic<int32_t> count_;
};

class GPUObjectNew : public GPUObject
{
public:
    explicit GPUObjectNew(SZELGPUAPI api) : GPUObject(api, 0) {}
    void Destroy() override {}
};

inline void intrusive_ptr_add_ref(const GPUObject* object)
{
    if (object)
        object->AddRef();
}

inline void intrusive_ptr_release(const GPUObject* object)
{
    if (object)
        object->Release();
}

// Stores `next` in `slot` with a reference, releasing what the slot held.
template <class T> void ReplaceReference(T*& slot, T* next)
{
    if (slot == next)
        return;
    if (next)
        next->AddRef();
    if (slot)
        slot->Release();
    slot = next;
}

// Drops the reference a member holds. The member is cleared first, so that whatever the release
// destroys never finds it still pointing at the dying object.
template <class T> void ReleaseReference(T*& slot)
{
    T* held = slot;
    slot = nullptr;
    if (held)
        held->Release();
}

} // namespace TQ::GPU
