#pragma once

#include <string>

#include "Graph/Base/GraphElement.h"
#include "Graph/RUDSharedBitmapPin.h"

class Layer;
namespace GPU
{
class Renderer;
class Texture2D;
} // namespace GPU

// What every element of a layer's sub-graph shares: the layer element's private copy of the
// layer, the renderer kept at Init, pins created by the element itself (outputs first), and a
// pass-through of the first input to the first output. Engine thread only.
class RUDElement : public GraphElement
{
public:
    RUDElement(Layer& layer, const std::wstring& name);

    bool Init(GraphInitParams& params) override;
    void Close() override { ClosePins(); }
    bool Start(double&) override { return true; }
    void Stop() override {}
    void BeforeFrame(double&) override {}
    void AfterFrame() override {}

    Layer& GetLayer() const { return layer_; }
    GPU::Renderer* GetRenderer() const { return renderer_; }
    // "%ls_%d": the element's class name and the layer index.
    static std::wstring NameFor(const wchar_t* name, const Layer& layer);

protected:
    RUDSharedBitmapPin* AddPin(PinDirection direction);
    // The output takes the input's texture unchanged.
    static void Forward(RUDSharedBitmapPin& output, RUDSharedBitmapPin& input);

    Layer& layer_;
    GPU::Renderer* renderer_ = nullptr;
};
