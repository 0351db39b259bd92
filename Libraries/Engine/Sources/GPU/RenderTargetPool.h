#pragma once

#include <cstddef>
#include <functional>

#include <boost/container/static_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include "Framework/T_Singleton.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/RenderTargetProperties.h"

namespace GPU
{
class Renderer;
}

class PooledRenderTarget2D;

// The render targets every frame borrows for its intermediate pictures. A target is handed out
// again once only the pool holds it (cleared to transparent black, unless the borrower covers it
// whole and asks for it uncleared), and freed when it has not been handed out for 5 whole seconds. At most
// 360 targets; one more raises std::bad_alloc. Thread: the engine thread only; no lock. The targets'
// reference counts are atomic, so a holder may drop its reference on another thread.
class RenderTargetPool : public T_Singleton<RenderTargetPool>
{
public:
    static constexpr size_t MaxTargets = 360;
    // Seconds of the program clock; the pool reads it through this so tests can drive it.
    using Clock = std::function<double()>;

    // One pool entry.
    class RenderTargetInstance
    {
    public:
        RenderTargetInstance(PooledRenderTarget2D* target, const RenderTargetProperties& properties,
                             double now);
        ~RenderTargetInstance();
        RenderTargetInstance(RenderTargetInstance&& other) noexcept;
        RenderTargetInstance& operator=(RenderTargetInstance&& other) noexcept;

        void Touch(double now) { lastUse = now; }
        // Only the pool holds the target.
        bool IsFree() const;

        boost::intrusive_ptr<PooledRenderTarget2D> target;
        RenderTargetProperties properties;
        double lastUse;
    };

    RenderTargetPool();
    ~RenderTargetPool() override;

    // Always true. Called at engine start, after the renderer exists.
    bool Init(GPU::Renderer& renderer, const GPU::Vector2DI& size);
    // What a borrower needs in the target it is handed. A clear costs about a full-frame pass:
    // a borrower whose first pass writes every pixel (a copy, an effect, an opaque blend) asks
    // for Uncleared and gets whatever the last borrower left.
    enum class Contents
    {
        Cleared, // transparent black
        Uncleared
    };

    // A target matching the request, or null when a new one cannot be made. Call while no scene
    // is open on the pool's renderer.
    boost::intrusive_ptr<GPU::RenderTarget2D> Allocate(const RenderTargetProperties& properties,
                                                       Contents contents = Contents::Cleared);
    // Frees expired free entries; once per engine frame, after the frame has been presented.
    void SanityCheck();
    // Drops every entry; a target someone still holds is logged and left to its holder.
    void Close();

    static void ClearRenderTarget(PooledRenderTarget2D* target);

    const RenderTargetProperties& GetDefaultProperties() const { return defaultProperties_; }
    size_t GetCount() const { return entries_.size(); }
    // Targets made since the pool was built (reuse makes none).
    size_t GetCreatedCount() const { return created_; }
    void SetClock(Clock clock);

private:
    double Now() const;

    boost::container::static_vector<RenderTargetInstance, MaxTargets> entries_;
    RenderTargetProperties defaultProperties_;
    GPU::Renderer* renderer_ = nullptr;
    Clock clock_;
    size_t created_ = 0;
};
