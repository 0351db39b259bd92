/*
 * Lends render targets from a fixed-capacity list, reusing a free entry with equal properties
 * before making a new one. Whether an entry is free is read from the target's reference count: the
 * entry itself holds one, so a count of 1 means that no borrower is left. Allocate stamps each
 * hand-out with the time, and SanityCheck drops free entries by that stamp. Init must come before
 * Allocate, which returns null without a renderer.
 */
#include "GPU/RenderTargetPool.h"

#include "Framework/EngineThread.h"

#include <atomic>
#include <memory>
#include <new>

#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "GPUService/Renderer.h"

// A render target that counts its references; the pool and every user hold it through intrusive
// pointers, and the last release deletes it.
class PooledRenderTarget2D : public GPU::RenderTarget2D
{
public:
    PooledRenderTarget2D(GPU::Renderer& renderer, const RenderTargetProperties& properties)
        : GPU::RenderTarget2D(renderer, properties.size, GPU::TCF_RGBA32, L"RTPOOL", properties.flag)
    {
    }

    void AddReference() override { references_.fetch_add(1, std::memory_order_relaxed); }
    void ReleaseReference() override
    {
        // The acquire-release order makes the writes of the other holders visible to the thread
        // that deletes the target.
        if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    bool IsPooledTexture() override { return true; }
    int GetReferenceCount() const { return references_.load(std::memory_order_acquire); }

private:
    // Starts at 0 because the first intrusive pointer adds the first reference.
    std::atomic<int32_t> references_{0};
};

namespace
{
const char* kFile = "RenderTargetPool";
}

RenderTargetPool::RenderTargetInstance::RenderTargetInstance(PooledRenderTarget2D* target_,
                                                             const RenderTargetProperties& properties_,
                                                             double now)
    : target(target_), properties(properties_), lastUse(now)
{
}

RenderTargetPool::RenderTargetInstance::~RenderTargetInstance() = default;

RenderTargetPool::RenderTargetInstance::RenderTargetInstance(RenderTargetInstance&& other) noexcept
    : target(std::move(other.target)), properties(other.properties), lastUse(other.lastUse)
{
}

RenderTargetPool::RenderTargetInstance&
RenderTargetPool::RenderTargetInstance::operator=(RenderTargetInstance&& other) noexcept
{
    target = std::move(other.target);
    properties = other.properties;
    lastUse = other.lastUse;
    return *this;
}

bool RenderTargetPool::RenderTargetInstance::IsFree() const
{
    // An entry that was moved from or reset has no target and does not count as free.
    return target && target->GetReferenceCount() == 1;
}

RenderTargetPool::RenderTargetPool()
{
    defaultProperties_.flag = true;
}

RenderTargetPool::~RenderTargetPool()
{
    Close();
}

bool RenderTargetPool::Init(GPU::Renderer& renderer, const GPU::Vector2DI& size)
{
    renderer_ = &renderer;
    defaultProperties_.size = size;
    return true;
}

void RenderTargetPool::SetClock(Clock clock)
{
    clock_ = std::move(clock);
}

double RenderTargetPool::Now() const
{
    return clock_ ? clock_() : TimeService::Instance()->GetTime();
}

void RenderTargetPool::ClearRenderTarget(PooledRenderTarget2D* target)
{
    GPU::Renderer& renderer = target->GetRenderer();
    renderer.BeginScene(*target);
    renderer.ClearColorBuffer(GPU::Color(0.0f, 0.0f, 0.0f, 0.0f));
    renderer.EndScene();
}

boost::intrusive_ptr<GPU::RenderTarget2D> RenderTargetPool::Allocate(const RenderTargetProperties& properties,
                                                                     Contents contents)
{
    MRV_ASSERT_ENGINE_THREAD();
    const bool clear = contents == Contents::Cleared;
    if (!renderer_)
        return nullptr;
    for (RenderTargetInstance& entry : entries_)
    {
        // The properties must be equal; a larger target is not lent for a smaller request.
        if (entry.IsFree() && entry.properties == properties)
        {
            // The stamp is the time of the hand-out, not of the return. A target lent at 10 s and
            // given back at 20 s is already old enough to be freed by the next SanityCheck.
            entry.Touch(Now());
            if (clear)
                ClearRenderTarget(entry.target.get());
            return boost::intrusive_ptr<GPU::RenderTarget2D>(entry.target.get());
        }
    }
    // Held by a pointer from the start, so the null return and the throw below both delete the new
    // target.
    boost::intrusive_ptr<PooledRenderTarget2D> target(new PooledRenderTarget2D(*renderer_, properties));
    if (target->GetStatus() != 0)
        return nullptr; // the last reference goes here and deletes the target
    // Tested before the insertion because the list cannot grow past its capacity: with 360 entries
    // present, the next one throws.
    if (entries_.size() >= MaxTargets)
        throw std::bad_alloc();
    // The entry's reference and the local one make 2. The local one passes to the caller in
    // effect, so the target is not free until the caller drops it.
    entries_.emplace_back(target.get(), properties, Now());
    ++created_;
    Trace::UserLog(kFile, __LINE__, L"Added new RT in pool (%d)", static_cast<int>(entries_.size()));
    if (clear)
        ClearRenderTarget(target.get());
    return boost::intrusive_ptr<GPU::RenderTarget2D>(target.get());
}

void RenderTargetPool::SanityCheck()
{
    MRV_ASSERT_ENGINE_THREAD();
    const double now = Now();
    for (size_t i = 0; i < entries_.size(); ++i)
    {
        RenderTargetInstance& entry = entries_[i];
        // Whole seconds since the last hand-out: 4.9 s is still 4.
        if (!entry.IsFree() || static_cast<long long>(now - entry.lastUse) <= 4)
            continue;
        entry.target.reset();
        // The last entry fills the gap, so nothing is shifted and the order is not kept. The test
        // avoids moving the last entry onto itself. The entry moved here gets its own check on the
        // next call.
        if (i + 1 != entries_.size())
            entry = std::move(entries_.back());
        entries_.pop_back();
    }
}

void RenderTargetPool::Close()
{
    for (RenderTargetInstance& entry : entries_)
    {
        if (entry.target && !entry.IsFree())
        {
            // The holder keeps its own reference: the target lives on until that is dropped.
            Trace::UserLog(kFile, __LINE__, L"%ls",
                           L"Deleting a pooled RenderTarget with outstanding references. Crash incoming.");
        }
        entry.target.reset();
    }
    entries_.clear();
}
