#pragma once

#include "Graph/GraphEditorElement.h"

namespace TQ
{

class GraphOutputGroupData;
class GraphSamplingEditorData;
class GraphVirtualScreenData;
struct STQVirtualScreenSamplingRenderZoneInfo;

// Draws the sampling editor's view in crop mode: the picture the current sampling screen takes its
// image from, dimmed, with the screen's own part at full brightness and its outline and boxes (with
// show all, the group's other sampling screens as well), the picture frame and the resolution
// label; the crop-mode image when no picture is ready. Out of crop mode the view gets nothing.
class GraphSamplingEditorElement : public GraphEditorElement
{
public:
    GraphSamplingEditorElement(const GraphCoreInitParams& params, GraphData& graphData,
                               GraphSamplingEditorData& editor);
    ~GraphSamplingEditorElement() override { GraphSamplingEditorElement::Destroy(); }
    void ProcessFrame(const double& time) override;
    void ProcessFrameCropMode();
    // The screen's picture is there at its full size (or needs no zone of the companion).
    bool isReadyToBeUsed(GraphVirtualScreenData* screen) const;
    void DrawBackground(GraphVirtualScreenData& screen, GraphOutputGroupData& group);
    void DrawVirtualScreenElements(const STQVirtualScreenSamplingRenderZoneInfo& zone,
                                   GraphVirtualScreenData& screen, bool companion);
    void DrawGridElements(GraphVirtualScreenData& screen);

private:
    GraphSamplingEditorData* data() const;
    void drawCropModeImage(int viewWidth, int viewHeight);
};

} // namespace TQ
