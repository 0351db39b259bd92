#pragma once

#include "Graph/Core/GraphCoreElement.h"
#include "GPU/Common/Matrix4x4.h"

namespace TQ
{

class GraphData;
class GraphOutputData;
class GraphOutputGroupData;
class GraphSourceData;
class GraphVirtualScreenData;

// The root of the graph: every group element pulls it first, so the source data has handed the
// sampling screens their pictures before anything is drawn.
class GraphSourceElement : public GraphCoreElement
{
public:
    GraphSourceElement(const GraphCoreInitParams& params, GraphData& graphData, GraphSourceData& sourceData);
    ~GraphSourceElement() override { GraphSourceElement::Destroy(); }
    void Destroy() override;
    bool Init() override { return true; }
    void BeforeFrame(const double&) override {}
    void ProcessFrame(const double& time) override;
    void AfterFrame(const double&) override {}
    GraphTexturePin* GetOutputPin() const { return output_; }

private:
    GraphData* graphData_ = nullptr;        // one reference held
    GraphSourceData* sourceData_ = nullptr; // one reference held
    GraphTexturePin* output_ = nullptr;     // one reference held
};

// Draws one output group's virtual screens into the group's render target and hands the target to
// the group's display outputs; or, where every display that shows the group shows its cell of the
// canvas at the canvas's own size (and no fade to or from black runs), leaves the drawing to the
// displays: each draws the screens straight into its swap chain (DrawGroup), with no copy.
class GraphOutputGroupElement : public GraphCoreElement
{
public:
    GraphOutputGroupElement(const GraphCoreInitParams& params, GraphData& graphData,
                            GraphOutputGroupData& group);
    ~GraphOutputGroupElement() override { GraphOutputGroupElement::Destroy(); }
    void Destroy() override;
    bool Init() override { return true; }
    void BeforeFrame(const double&) override {}
    void ProcessFrame(const double& time) override;
    void AfterFrame(const double&) override {}
    // The group's picture into the bound target (its viewport set), the canvas placed by
    // `canvasToTarget`: cleared (grey for test pattern 1), the test card, the screens, the
    // decorations, the flash border and the mouse cross.
    void DrawGroup(const ::GPU::Matrix4x4& canvasToTarget);
    // Whether this frame's picture goes straight onto the displays (set by ProcessFrame).
    bool IsDrawnOnDisplays() const { return drawnOnDisplays_; }
    void DrawUnselectedVirtualScreens();
    void DrawSelectedVirtualScreens();
    // What a screen that is not selected (or is locked) shows on the full-screen outputs while
    // editing there: its name, its border and a grid's segment lines.
    void drawUnselectedDecorations(GraphVirtualScreenData& screen);
    void drawFullScreenLabel(GraphVirtualScreenData& screen, bool highlighted);
    // The pool slot of the program that draws the screen, or -1.
    int getCorrectMeshShaderProgram(const GraphVirtualScreenData* screen) const;
    static bool ReceivedFullTextureSize(const TQ::GPU::Texture2D* texture,
                                        const struct STQVirtualScreenSamplingRenderZoneInfo& info, bool flag);
    GraphTexturePin* GetInputPin() const { return input_; }
    GraphTexturePin* GetOutputPin() const { return output_; }
    GraphOutputGroupData* GetGroupData() const { return group_; }

    uint8_t present = 1;

private:
    bool displaysDrawTheGroup() const;
    // World, view and projection for drawing in canvas coordinates.
    void canvasTransforms() const;

    GraphData* graphData_ = nullptr;
    GraphOutputGroupData* group_ = nullptr;
    GraphTexturePin* input_ = nullptr;
    GraphTexturePin* output_ = nullptr;
    ::GPU::Matrix4x4 canvasToTarget_;
    bool drawnOnDisplays_ = false;
};

// Shows its display's cell of the group picture in the display's swap chain, with the force-to-black
// fade and the identifier on top. Terminal.
class GraphOutputElement : public GraphCoreElement
{
public:
    GraphOutputElement(const GraphCoreInitParams& params, GraphData& graphData, GraphOutputData& output);
    ~GraphOutputElement() override { GraphOutputElement::Destroy(); }
    void Destroy() override;
    bool Init() override { return true; }
    void BeforeFrame(const double&) override {}
    void ProcessFrame(const double& time) override;
    void AfterFrame(const double&) override {}
    bool IsTerminal() override { return true; }
    GraphTexturePin* GetInputPin() const { return input_; }
    GraphOutputData* GetOutputData() const { return output_; }

    uint8_t present = 1;

private:
    GraphData* graphData_ = nullptr;
    GraphOutputData* output_ = nullptr;
    GraphTexturePin* input_ = nullptr;
};

} // namespace TQ
