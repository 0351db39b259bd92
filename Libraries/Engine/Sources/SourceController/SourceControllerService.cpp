/*
 * Maps each visual source to one controller and a use count, so callers that allocate the same
 * source share its playback. Allocate creates or reuses, and Release only lowers the count. Purge
 * later closes and deletes the controllers whose count has reached zero. Init has to come before
 * the first Allocate, because new controllers take the renderer stored there.
 */
#include "SourceController/SourceControllerService.h"

#include "Framework/EngineThread.h"
#include <cstdint>

#include "Framework/Trace.h"
#include "SourceController/SourceController.h"

namespace
{
// The log names a controller by the low half of its address, as a 32-bit hexadecimal number.
unsigned Id(const SourceController* controller)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(controller));
}
} // namespace

SourceControllerService::~SourceControllerService()
{
    for (auto& [source, node] : nodes_)
        delete node.controller;
    nodes_.clear();
}

bool SourceControllerService::Init(GPU::Renderer& renderer)
{
    renderer_ = &renderer;
    return SourceController::InitShaders(renderer);
}

void SourceControllerService::Close()
{
    Purge();
    SourceController::ReleaseShaders();
}

SourceController* SourceControllerService::Allocate(VisualSource* source, bool* reused)
{
    MRV_ASSERT_ENGINE_THREAD();
    auto it = nodes_.find(source);
    if (it == nodes_.end())
    {
        auto* controller = new SourceController;
        controller->Init(renderer_);
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Allocating controller %x", Id(controller));
        nodes_[source] = Node{controller, 1};
        if (reused)
            *reused = false;
        return controller;
    }
    ++it->second.useCount;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Reusing controller %x", Id(it->second.controller));
    if (reused)
        *reused = true;
    return it->second.controller;
}

void SourceControllerService::Release(SourceController* controller)
{
    MRV_ASSERT_ENGINE_THREAD();
    if (!controller)
        return;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Releasing controler %x", Id(controller));
    for (auto& [source, node] : nodes_)
        if (node.controller == controller)
        {
            // The node stays in the map even at zero, so an Allocate before the next Purge gets
            // the same controller with its playback state: the count goes 1, 0, 1 and nothing is
            // rebuilt.
            --node.useCount;
            return;
        }
    // Reached only for a controller that no node holds; it is deleted at once instead of waiting
    // for Purge.
    delete controller;
}

void SourceControllerService::Purge()
{
    MRV_ASSERT_ENGINE_THREAD();
    for (auto it = nodes_.begin(); it != nodes_.end();)
    {
        if (it->second.useCount <= 0)
        {
            // Saved before the delete, so the total from GetWaitCount doesn't drop when a
            // controller goes: with 3 waits here and 2 in a live one, it stays 5.
            closedWaits_ += it->second.controller->GetWaitCount();
            it->second.controller->Close();
            delete it->second.controller;
            it = nodes_.erase(it);
        }
        else
            ++it;
    }
}

SourceController* SourceControllerService::GetSourceController(VisualSource* source) const
{
    // A lookup with find leaves the map unchanged, where operator[] would insert an empty node for
    // an unknown source.
    auto it = nodes_.find(source);
    return it == nodes_.end() ? nullptr : it->second.controller;
}

long SourceControllerService::GetWaitCount() const
{
    long waits = closedWaits_;
    for (const auto& [source, node] : nodes_)
        waits += node.controller->GetWaitCount();
    return waits;
}

int SourceControllerService::GetUseCount(VisualSource* source) const
{
    auto it = nodes_.find(source);
    return it == nodes_.end() ? 0 : it->second.useCount;
}
