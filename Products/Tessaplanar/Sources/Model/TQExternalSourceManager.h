#pragma once

namespace TQ::GPU
{
class GPUService;
}

namespace TQ
{

class TQInputSourcePool;

// Base of the managers of sources that come from other programs.
class TQExternalSourceManager
{
public:
    explicit TQExternalSourceManager(TQInputSourcePool& pool) : pool_(&pool) {}
    TQExternalSourceManager(const TQExternalSourceManager&) = delete;
    TQExternalSourceManager& operator=(const TQExternalSourceManager&) = delete;
    virtual ~TQExternalSourceManager() = default;

    virtual bool Init(TQ::GPU::GPUService*) { return true; }
    virtual void Destroy() { pool_ = nullptr; }
    virtual void Trigger() = 0;

    TQInputSourcePool* GetPool() const { return pool_; }

protected:
    TQInputSourcePool* pool_; // not owned
};

} // namespace TQ
