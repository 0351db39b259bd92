#pragma once

#include "Graph/GraphEditorElement.h"

namespace TQ
{

class GraphOutputEditorData;
class GraphVirtualScreenData;
class GraphVirtualScreenGridData;
struct STQVirtualScreenSamplingRenderZoneInfo;

// Draws the output editor's view: the current group's canvas with every visible output screen
// (picture, mask, checker), their borders, names and selection decorations, the selection box with
// its handles, the group's resolution label, the canvas frame and the rubber band, all through the
// editor's zoom and pan.
class GraphOutputEditorElement : public GraphEditorElement
{
public:
    GraphOutputEditorElement(const GraphCoreInitParams& params, GraphData& graphData,
                             GraphOutputEditorData& editor);
    ~GraphOutputEditorElement() override { GraphOutputEditorElement::Destroy(); }
    void ProcessFrame(const double& time) override;
    // The pool slot of the program for the screen's picture, mask and checker, or -1.
    int getCorrectMeshShaderProgram(const GraphVirtualScreenData* screen) const;
    static bool ReceivedFullTextureSize(const TQ::GPU::Texture2D* texture,
                                        const STQVirtualScreenSamplingRenderZoneInfo& zone, bool selected);

private:
    GraphOutputEditorData* data() const;
    void drawScreenPicture(GraphVirtualScreenData& screen, bool companion);
    void drawLabel(GraphVirtualScreenData& screen, bool highlighted);
    void drawUnselectedScreens(const std::vector<GraphVirtualScreenData*>& screens, bool companion);
    void drawSelectedScreens(const std::vector<GraphVirtualScreenData*>& screens);
    // A warp-grid screen's grid decorations, or null for other screens.
    static const GraphVirtualScreenGridData* gridOf(const GraphVirtualScreenData& screen);
    void drawSelectedGrid(const GraphVirtualScreenGridData& grid, bool sole);
    void drawSelectionBox();
};

} // namespace TQ
