#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Framework/Observer.h"
#include "UIBase/Widgets/ZelPanel.h"

class AssignableControlNode;
class RUDToggleButton;
class ZelHSlider;

// The strip that acts on the selected layer: a slider that selects the layer, the previous and next
// layer, play/pause and kill of the selected layer, and its deck A and deck B. Each control drives
// a control path of the control tree, so a click, a drag and a learned controller go the same way;
// in mixer mode the slider follows the selected layer. Made by the window's resources, then Init
// once. GUI thread only.
class LayerMappingPanel : public ZelPanel, public Observer
{
public:
    LayerMappingPanel() = default;
    ~LayerMappingPanel() override;

    void Init() override;
    void ObserverUpdate(Observable& observable, ObservableData* data) override;

    ZelHSlider* GetLayerSlider() const { return layerSlider_; }
    AssignableControlNode* GetSelectNode() const { return selectNode_; }
    // The slider value that shows the layer of that index (0 the top of the stack).
    static float SliderValueOfLayer(int index) { return static_cast<float>(7 - index) / 7.0f; }
    // The resource ids Init looks up among the strip's children, with their classes.
    static std::vector<std::pair<std::string, std::string>> ResourceControls();

private:
    void onSelectedLayerSlider(wxScrollEvent& event);

    ZelHSlider* layerSlider_ = nullptr;
    RUDToggleButton* previous_ = nullptr;
    RUDToggleButton* next_ = nullptr;
    RUDToggleButton* deckA_ = nullptr;
    RUDToggleButton* deckB_ = nullptr;
    RUDToggleButton* playStop_ = nullptr;
    RUDToggleButton* kill_ = nullptr;
    AssignableControlNode* selectNode_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(LayerMappingPanel);
    wxDECLARE_EVENT_TABLE();
};
