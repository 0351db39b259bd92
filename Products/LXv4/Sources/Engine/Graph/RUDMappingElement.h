#pragma once

#include <boost/intrusive_ptr.hpp>

#include "GPU/Common/Vector3DF.h"
#include "GPUService/RenderTarget2D.h"
#include "Graph/RUDElement.h"

class GPUSurface;
struct RenderLayerEngine;
namespace GPU
{
class Cube;
class DirectionnalLight;
class GraphicalObject;
class Mapping;
class PixelShader;
class ShaderProgram;
class SymetricSphere;
} // namespace GPU

// Places the layer's picture in space: drawn as a plane, a cube or a sphere, moved, turned (at a
// fixed angle or continuously), sized and optionally tiled, into a pooled target of the layer's
// render-layer size. At the identity placement, or when the layer shows nothing, it forwards the
// very input texture without a draw. Engine thread only.
class RUDMappingElement : public RUDElement
{
public:
    RUDMappingElement(Layer& layer, const wchar_t* name, RenderLayerEngine** renderLayer);
    ~RUDMappingElement() override;

    // The shared tiling program and light; false stops the engine start.
    static bool InitCommons(GPU::Renderer& renderer);
    static void CloseCommons();

    bool Init(GraphInitParams& params) override;
    void Close() override;
    bool Start(double& time) override;
    void BeforeFrame(double& time) override;
    void ProcessFrame() override;
    void AfterFrame() override;
    virtual bool shouldByPass();

    RUDSharedBitmapPin* GetPinIn() const { return in_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }
    bool IsBypassed() const { return bypass_; }
    // A shape turning at a speed moves on every frame.
    bool Turns() const { return !bypass_ && (modes_[0] != 0 || modes_[1] != 0 || modes_[2] != 0); }
    GPU::Vector3DF GetAngles() const { return angles_; }

    // The depth the layer's z (-1..1) puts the shape at, before the camera's own distance.
    static float DepthOf(float z);

private:
    void deleteShapes();

    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* in_;
    GPU::Mapping* litMapping_ = nullptr; // owned; the cube's and the sphere's
    bool bypass_ = true;
    GPU::SymetricSphere* sphere_ = nullptr; // owned
    GPU::Cube* cube_ = nullptr;             // owned
    GPUSurface* plane_ = nullptr;           // owned
    GPU::GraphicalObject* current_ = nullptr;
    GPU::Vector3DF position_;
    GPU::Vector3DF scale_{1, 1, 1};
    GPU::Vector3DF angles_;
    GPU::Vector3DF speeds_;
    int modes_[3] = {0, 0, 0};
    double time_ = 0.0;
    double previousTime_ = 0.0;
    float tiling_ = 1.0f;
    int shape_ = 0;
    float aspect_ = 1.0f;
    RenderLayerEngine** renderLayer_;
    boost::intrusive_ptr<GPU::RenderTarget2D> target_; // this frame's output, held until the next
};

// The deck B chain's form: skipped entirely when the layer element says deck B needs no processing.
class RUDAltMappingElement : public RUDMappingElement
{
public:
    RUDAltMappingElement(Layer& layer, RenderLayerEngine** renderLayer)
        : RUDMappingElement(layer, L"RUDPreviewMappingElement", renderLayer)
    {
    }
    void BypassFullProcessing(bool bypass) { bypassFullProcessing_ = bypass; }
    bool shouldByPass() override { return bypassFullProcessing_ || RUDMappingElement::shouldByPass(); }

private:
    bool bypassFullProcessing_ = true;
};
