/*
 * Sets up the selected-layer strip on controls that already exist as its children, and keeps its
 * slider in step with the selected layer. Init finds the children by resource id, gives each its
 * look and its control path, and starts observing the select node. Moving the slider writes to
 * that node; a notification from the node arrives in ObserverUpdate, which outside live mode
 * places the slider from the dispatcher's selected layer. The destructor ends the observation.
 */
#include "UIBase/Panels/LayerMappingPanel.h"
#include "Model/ApplicationModes.h"

#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Application/LayerDispatcher.h"
#include "Framework/Trace.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/Layer.h"
#include "Model/Mappings/MappingTarget.h"
#include "Framework/Path.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"

wxIMPLEMENT_DYNAMIC_CLASS(LayerMappingPanel, ZelPanel);

wxBEGIN_EVENT_TABLE(LayerMappingPanel, ZelPanel)
    EVT_COMMAND_SCROLL(XRCID("ID_SELECTED_LAYER"), LayerMappingPanel::onSelectedLayerSlider)
        wxEND_EVENT_TABLE()

            namespace
{
    const wchar_t* const kSelectPath = L"/layer/SELECT";

    // Null when the id is missing or the widget has another class; both are asserted and logged,
    // and Init then leaves that control out.
    template <class T> T* child(wxWindow & parent, const char* id)
    {
        wxWindow* window = parent.FindWindow(wxXmlResource::GetXRCID(id));
        T* found = dynamic_cast<T*>(window);
        wxASSERT_MSG(found, "wxStaticCast() used incorrectly");
        if (!found)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the layer strip has no control \"%s\"", id);
        return found;
    }

    struct ButtonSetup
    {
        const char* id;
        const wchar_t* folder;
        const wchar_t* skin;
        int region;
        const wchar_t* path;
    };

    // Init pairs these rows with its slots array by position, so a new or moved row needs the same
    // change there.
    const ButtonSetup kButtons[] = {
        {"ID_LAYER_PREVIOUS", L"bitmap:buttons/", L"previous", 77, L"/layer/PREVIOUS"},
        {"ID_LAYER_NEXT", L"bitmap:buttons/", L"next", 78, L"/layer/NEXT"},
        {"ID_STOP_CURRENT_LAYER", L"bitmap:layers/", L"layer-play", 25, L"/layer/selected/PLAYSTOP"},
        {"ID_KILL_CURRENT_LAYER", L"bitmap:layers/", L"layer-x", 26, L"/layer/selected/KILL"},
        {"ID_LAYER_DECKA", L"bitmap:buttons/", L"preview-deck-a", 79, L"/layer/selected/DECKA"},
        {"ID_LAYER_DECKB", L"bitmap:buttons/", L"preview-deck-b", 80, L"/layer/selected/DECKB"},
    };
} // namespace

// The buttons come from the table Init walks; the slider's id is written out both here and in Init
// and must change in both.
std::vector<std::pair<std::string, std::string>> LayerMappingPanel::ResourceControls()
{
    std::vector<std::pair<std::string, std::string>> controls = {{"ID_SELECTED_LAYER", "ZelHSlider"}};
    for (const ButtonSetup& setup : kButtons)
        controls.emplace_back(setup.id, "RUDToggleButton");
    return controls;
}

LayerMappingPanel::~LayerMappingPanel()
{
    // Without this the node could still notify a destroyed panel.
    if (selectNode_)
        selectNode_->RemoveObserver(*this);
}

void LayerMappingPanel::Init()
{
    layerSlider_ = child<ZelHSlider>(*this, "ID_SELECTED_LAYER");
    if (layerSlider_)
    {
        layerSlider_->Init(L"on-centre.png", L"on-cote-gauche.png", L"on-cote-droit.png", L"on-slider.png",
                           nullptr, L"off-centre.png", L"off-cote-gauche.png", L"off-cote-droit.png",
                           L"off-slider.png", 76);
        layerSlider_->SetMappingTarget(MappingTarget::ForControlPath(kSelectPath));
        layerSlider_->SetParentBackBuffer(this);
    }
    if (ControlRoom* room = ControlRoom::Instance())
        selectNode_ = room->GetControlNode(kSelectPath);
    if (selectNode_)
        selectNode_->AddObserver(*this);

    RUDToggleButton** slots[] = {&previous_, &next_, &playStop_, &kill_, &deckA_, &deckB_};
    for (std::size_t i = 0; i < std::size(kButtons); ++i)
    {
        const ButtonSetup& setup = kButtons[i];
        RUDToggleButton* button = child<RUDToggleButton>(*this, setup.id);
        *slots[i] = button;
        if (!button)
            continue;
        button->Init(Path(setup.folder, false), setup.skin, setup.region);
        button->SetParentBackBuffer(this);
        button->SetButtonMode(true);
        button->SetMappingTarget(MappingTarget::ForControlPath(setup.path));
    }
    if (kill_)
        kill_->SetToggleValue(true);
    ZelPanel::Init();
}

void LayerMappingPanel::onSelectedLayerSlider(wxScrollEvent&)
{
    if (selectNode_ && layerSlider_)
        selectNode_->SetValue(layerSlider_->GetValue(), true);
}

// Places the slider from the selected layer's index and not from the node's value, so it rests on
// one of the layer steps: index 0 gives 7/7 = 1, index 2 gives 5/7, about 0.71, and index 7 gives
// 0. With no selected layer the slider stays where it is.
void LayerMappingPanel::ObserverUpdate(Observable& observable, ObservableData*)
{
    if (ApplicationHost::Get().GetMode() == ApplicationMode_Live || !selectNode_ ||
        &observable != selectNode_ || !layerSlider_)
        return;
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    Layer* selected = dispatcher ? dispatcher->GetSelectedLayer() : nullptr;
    if (selected)
        layerSlider_->SetValue(SliderValueOfLayer(selected->GetIndex()), true);
}
