#pragma once

#include "Model/TQOutput.h"

#include "GraphData/GraphDataObject.h"

namespace TQ
{

class GraphOutputGroupData;

// The render data of one display output: its display-settings output and display, its group, and
// the identifier texture laid over the display when the screen-identifiers option is on.
class GraphOutputData : public GraphDataObject
{
public:
    GraphOutputData(const GraphDataInitParams& params, TQOutput& output, GraphOutputGroupData& group,
                    const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& settingsOutput,
                    TQ::GPU::GPUAdapterOutput* adapterOutput, unsigned int adapterIndex,
                    unsigned int outputIndex);
    ~GraphOutputData() override { GraphOutputData::Destroy(); }
    void Destroy() override;

    void SetParent(GraphOutputGroupData* group);
    void Update() { ConstructIdentifierTexture(); }
    void ConstructIdentifierTexture();
    ::GPU::Matrix4x4 OutputTransformation() const;

    uint32_t GetId() const { return outputId_; }
    const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& GetDisplaySettingsOutput() const
    {
        return settingsOutput_;
    }
    GraphOutputGroupData* GetParent() const { return group_; }
    TQ::GPU::Texture2D* GetIdentifierTexture() const { return identifierTexture_; }

    uint8_t present = 1;

private:
    uint32_t outputId_;
    boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput> settingsOutput_;
    TQ::GPU::GPUAdapterOutput* adapterOutput_;
    unsigned int adapterIndex_, outputIndex_;
    GraphOutputGroupData* group_ = nullptr;           // one reference held
    TQ::GPU::Texture2D* identifierTexture_ = nullptr; // one reference held
    int32_t key_[4] = {-1, -1, -1, -1};
};

} // namespace TQ
