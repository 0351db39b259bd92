#pragma once

#include "Graph/RUDElement.h"

// Picks the picture of the layer's preview strip: the processed picture (effect and mask) when
// the preference asks for the full preview, the raw source otherwise. Terminal: the graph pulls it
// every frame and the engine reads its output after the frame. Engine thread only.
class RUDLayerPreviewElement : public RUDElement
{
public:
    explicit RUDLayerPreviewElement(Layer& layer);
    void ProcessFrame() override;
    bool IsTerminal() override { return true; }

    RUDSharedBitmapPin* GetPinInA() const { return inA_; }
    RUDSharedBitmapPin* GetPinInB() const { return inB_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }

private:
    RUDSharedBitmapPin* inA_;
    RUDSharedBitmapPin* inB_;
    RUDSharedBitmapPin* out_;
};
