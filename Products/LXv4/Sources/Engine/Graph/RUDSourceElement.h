#pragma once

#include "Graph/RUDElement.h"

class VisualSource;

// The first element of a layer: shows the layer copy's visual source. It starts the source when
// the layer's source changes (stopping the one it started before), triggers it every frame and
// hands its texture on. Without a source its output carries nothing. Engine thread only.
class RUDSourceElement : public RUDElement
{
public:
    explicit RUDSourceElement(Layer& layer);
    ~RUDSourceElement() override;

    void Stop() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    RUDSharedBitmapPin* GetPinOut() const { return out_; }

private:
    void release();

    RUDSharedBitmapPin* out_;
    VisualSource* source_ = nullptr; // started here; not owned
};
