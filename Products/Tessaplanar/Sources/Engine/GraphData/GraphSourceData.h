#pragma once

#include "GraphData/GraphDataObject.h"
#include "ThreadMessage/ThreadMessage.h"

#include <map>

namespace TQ
{

class GraphData;
class ThreadMessageQueue;
class TQSourceController;
class TQSourcePool;

// Pictures that a host hands in per render zone (Morvane rendering a mapping without the mapping
// program): each sampling screen samples its own zone's picture, as it does from the companion
// program's source.
class GraphZonePictures
{
public:
    virtual ~GraphZonePictures() = default;
    // The zone's current picture, without an added reference; null for none.
    virtual TQ::GPU::Texture2D* GetZoneTexture(uint32_t zoneId) = 0;
};

// The controllers of the input pool's current source; every frame it hands each sampling virtual
// screen the texture it samples from.
class GraphSourceData : public GraphDataObject, public ThreadMessageDispatcher
{
public:
    GraphSourceData(GraphData& graphData, const GraphDataInitParams& params)
        : GraphDataObject(params), graphData_(&graphData)
    {
    }
    ~GraphSourceData() override { GraphSourceData::Destroy(); }
    int Init(TQSourcePool* pool);
    void RegisterToMessageQueue(ThreadMessageQueue& queue);
    void UnregisterToMessageQueue(ThreadMessageQueue& queue);
    void DispatchMessage(ThreadMessage* message) override;
    void ChangeVisualSource();
    void ProcessFrame(const double& time, const double& elapsed);
    bool IsConnectToZentil() const { return sourceKind_ == 4 || zonePictures_; }
    // While set (not owned), the zone pictures take the place of the pool's current source.
    void SetZonePictures(GraphZonePictures* pictures) { zonePictures_ = pictures; }
    int32_t GetSourceKind() const { return sourceKind_; }
    void Destroy() override { destroyAllSourceControllers(); }

private:
    void destroyAllSourceControllers();

    int32_t sourceKind_ = 0;
    TQSourceController* controller_ = nullptr;                // one reference held
    std::map<uint32_t, TQSourceController*> zoneControllers_; // one reference each
    TQSourcePool* pool_ = nullptr;
    GraphZonePictures* zonePictures_ = nullptr;
    GraphData* graphData_;
};

} // namespace TQ
