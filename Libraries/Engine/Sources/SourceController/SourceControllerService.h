#pragma once

#include <map>

#include "Framework/T_Singleton.h"

class SourceController;
class VisualSource;
namespace GPU
{
class Renderer;
}

// One controller per visual source, shared with a use count: two layers on the same source share
// its playback. A released controller stays until the next Purge, which the main graph runs at
// the end of every frame. Engine thread only.
class SourceControllerService : public T_Singleton<SourceControllerService>
{
public:
    SourceControllerService() = default;
    ~SourceControllerService() override;

    // Keeps the renderer the controllers draw with and makes the shared frame-blend program.
    bool Init(GPU::Renderer& renderer);
    void Close();
    GPU::Renderer* GetRenderer() const { return renderer_; }

    // `reused` tells whether the source already had a controller.
    SourceController* Allocate(VisualSource* source, bool* reused);
    void Release(SourceController* controller);
    void Purge();
    SourceController* GetSourceController(VisualSource* source) const;
    int GetUseCount(VisualSource* source) const;
    size_t GetControllerCount() const { return nodes_.size(); }
    // The times a layer waited for its source's picture since the service was made, the
    // controllers purged since included.
    long GetWaitCount() const;

private:
    struct Node
    {
        SourceController* controller = nullptr; // owned
        int useCount = 0;
    };

    GPU::Renderer* renderer_ = nullptr;
    std::map<VisualSource*, Node> nodes_;
    long closedWaits_ = 0;
};
