#pragma once

#include <boost/intrusive_ptr.hpp>

#include "GPUService/RenderTarget2D.h"
#include "Graph/Base/GraphElement.h"
#include "Graph/RUDSharedBitmapPin.h"

class Effect;
class Processor;
namespace GPU
{
class Renderer;
}

// One effect over the whole output, driven by the master section's brightness and contrast. In
// mixer mode it draws its input into a pool target; in live mode it runs over every render zone
// drawn this frame, from the zone's picture into a fresh target that then becomes the zone's
// picture (a texture is never both read and written by one draw). Without an effect, or with one
// at its neutral values, the input passes on without a draw. Engine thread only.
class RUDGlobalFXElement : public GraphElement
{
public:
    RUDGlobalFXElement();
    ~RUDGlobalFXElement() override;

    // Deletes any processor; the next Start makes one for the effect (none: pass-through).
    void SetEffect(Effect* effect);
    Effect* GetEffect() const { return effect_; }
    Processor* GetProcessor() const { return processor_; }
    // Live mode: this element runs over the render zones (one element does, after every layer
    // drew); the others pass their input on.
    void SetProcessesZones(bool zones) { processesZones_ = zones; }

    bool Init(GraphInitParams& params) override;
    void Close() override;
    bool Start(double& time) override;
    void Stop() override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;

    RUDSharedBitmapPin* GetPinIn() const { return in_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }

private:
    void deleteProcessor();
    void reportException() const;

    Effect* effect_ = nullptr;       // not owned
    Processor* processor_ = nullptr; // owned
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* in_;
    GPU::Renderer* renderer_ = nullptr;
    bool processesZones_ = true;
    boost::intrusive_ptr<GPU::RenderTarget2D> target_; // mixer mode's target of this frame
};
