#pragma once

#include "Graph/Core/GraphCoreElement.h"
#include "VivAvev/Meshes/Meshes.h"

#include <memory>

namespace TQ
{

class GraphData;
class GraphEditorData;

// What the two editor views share: the editor's engine data, an input pin on the source element
// (so the sources have handed out their pictures before the view is drawn), the frame around the
// canvas, the view's swap chain and the multisample resolve. Terminal while the view can be drawn.
class GraphEditorElement : public GraphCoreElement
{
public:
    GraphEditorElement(const GraphCoreInitParams& params, const std::string& name, GraphData& graphData,
                       GraphEditorData& editor);
    ~GraphEditorElement() override { GraphEditorElement::Destroy(); }
    void Destroy() override;
    bool Init() override { return true; }
    void BeforeFrame(const double&) override {}
    void AfterFrame(const double&) override {}
    // The editor's view exists and the renderer has its swap chain.
    bool IsTerminal() override;
    GraphTexturePin* GetInputPin() const { return input_; }

protected:
    // The view's swap chain with one reference, or null when there is no view, it is disabled or
    // it has no swap chain.
    TQ::GPU::SwapChain* viewSwapChain() const;
    // Binds the multisampled target (else the swap chain), sets the viewport to the swap chain,
    // clears to the view colour and loads the editor's projection.
    void beginView(TQ::GPU::SwapChain& chain);
    // The frame around the canvas (-1..1), one editor pixel wide, in `colour`.
    void rebuildCanvasFrame(const ::GPU::Vector4DF& colour);
    // With a multisampled target: resolved and shown in the swap chain; a failed resolve drops the
    // targets, so the next frames draw straight into the swap chain.
    void multiSampleResolvePass(TQ::GPU::SwapChain& chain);
    // Back to the renderer's own context, where the groups draw.
    void endView(TQ::GPU::SwapChain* chain);

    GraphData* graphData_ = nullptr;        // one reference held
    GraphEditorData* editorData_ = nullptr; // one reference held
    GraphTexturePin* input_ = nullptr;      // one reference held
    std::unique_ptr<VivAvev::MeshLineSimple> canvasFrame_;
};

} // namespace TQ
