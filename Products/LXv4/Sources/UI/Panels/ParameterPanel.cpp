/*
 * Builds a notebook of parameter pages and binds it to one target at a time: a cell, a layer or a
 * layer's output. The constructor finds all controls first and goes on to handlers, drop targets
 * and observers only if none is missing; the methods that change the target or the tabs check the
 * same ready flag. Choosing a target swaps the observed property list and refills a cache of
 * variables by four-character code, which the rest of the panel reads. Changes in an observed list
 * come back through ObserverUpdate, which also serves requests placed in the master control's
 * variables. Tab order is kept per view as text and restored when that view returns.
 */
#include "UI/Panels/EditGesture.h"
#include "UI/Panels/ParameterPanel.h"
#include "Model/ApplicationModes.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/xrc/xmlres.h>

#include "Application/ApplicationHost.h"
#include "Model/PresetManagers.h"
#include "Effects/EffectLibrary.h"
#include "Framework/BitmapResourceService.h"
#include "Framework/FourCC.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/WatchedVariable.h"
#include "Framework/ZelResourcesService.h"
#include "Model/Cell.h"
#include "Model/ControlVariable.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/Preferences.h"
#include "Model/PropertyList.h"
#include "Model/RenderLayers/RenderLayer.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Model/TQOutput.h"
#include "Model/VisualLibrary.h"
#include "Services/VisualSources/MoviePlayers/MoviePlayer.h"
#include "Services/VisualSources/VisualSource.h"
#include "Transitions/TransitionLibrary.h"
#include "UI/Panels/ParameterPanelControls.h"
#include "UI/ThemeManager.h"
#include "UIBase/DnD/ZelCompositeDropTarget.h"
#include "UIBase/DnD/ZelRecieverDataObject.h"
#include "UIBase/Widgets/LXScratchWheelButton.h"
#include "UIBase/Widgets/RUDMaskingControl.h"
#include "UIBase/Widgets/RUDPlaybackControl.h"
#include "UIBase/Widgets/RUDPositionControl.h"
#include "UIBase/Widgets/RUDStaticBitmap.h"
#include "UIBase/Widgets/RUDTimeTextCtrl.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelPanel.h"
#include "UIBase/Widgets/ZelRadioGroup.h"
#include "UIBase/Widgets/ZelRotaryButton.h"
#include "UIBase/Widgets/ZelRoundedPanel.h"
#include "UIBase/Widgets/ZelStaticText.h"

// Registers the class with the wxWidgets run-time type information without a default constructor,
// since a panel cannot be made without its arguments.
wxIMPLEMENT_ABSTRACT_CLASS(ParameterPanel, ZelAUINoteBook);

using namespace ParameterPages;

namespace
{
// Folder of the button skins, shared by the radio groups, the buttons and the icons of the
// copy-mode menu.
const Path kButtons(L"bitmap:buttons/", false);
const int kVisualId = MakeFourCC("VISU");
const int kEffectId = MakeFourCC("EFCT");
const int kTransitionId = MakeFourCC("TRST");

// The variables the panel caches from a bound list; the transition slots and the output index are
// cached apart (they come from the output list when one is shown).
const int kCachedIds[] = {
    MakeFourCC("TRSP"), MakeFourCC("CPMD"), MakeFourCC("TRST"), MakeFourCC("FADT"), MakeFourCC("EFCT"),
    MakeFourCC("FXP1"), MakeFourCC("FXP2"), MakeFourCC("FXP3"), MakeFourCC("FXP4"), MakeFourCC("POSX"),
    MakeFourCC("POSY"), MakeFourCC("POSZ"), MakeFourCC("ROTX"), MakeFourCC("ROTY"), MakeFourCC("ROTZ"),
    MakeFourCC("RTMX"), MakeFourCC("RTMY"), MakeFourCC("RTMZ"), MakeFourCC("SIZX"), MakeFourCC("SIZY"),
    MakeFourCC("RED_"), MakeFourCC("GREN"), MakeFourCC("BLUE"), MakeFourCC("MSKT"), MakeFourCC("MSKC"),
    MakeFourCC("MSKW"), MakeFourCC("MSKS"), MakeFourCC("VISU"), MakeFourCC("MSPD"), MakeFourCC("MSCR"),
    MakeFourCC("MSCS"), MakeFourCC("MLAV"), MakeFourCC("MLAS"), MakeFourCC("MLPM"), MakeFourCC("MLPS"),
    MakeFourCC("MLPE"), MakeFourCC("MLPO"), MakeFourCC("SHAP"), MakeFourCC("TILE"), MakeFourCC("TEXT"),
    MakeFourCC("PRTY"), MakeFourCC("LRAS"), MakeFourCC("TCOF")};
// These four codes are the cache keys for the transition parameters whichever list they come from.
// Entry k pairs with entry k of kOutputSlots, so both arrays must keep the same order.
const int kTransitionSlots[4] = {MakeFourCC("TXP1"), MakeFourCC("TXP2"), MakeFourCC("TXP3"),
                                 MakeFourCC("TXP4")};
const int kOutputSlots[4] = {MakeFourCC("OTP1"), MakeFourCC("OTP2"), MakeFourCC("OTP3"), MakeFourCC("OTP4")};
// Cached under their own codes, and just while a layer is shown; they are looked up in the output
// list and never in the cell's or layer's own.
const int kOutputFaders[4] = {MakeFourCC("OXFD"), MakeFourCC("OFAT"), MakeFourCC("OFUA"), MakeFourCC("OFUB")};
// Cache key of the output choice. In live mode it is filled from the target's own list, and for a
// layer output from that list's variable of another code.
const int kOutputIndex = MakeFourCC("RLID");

wxColour themeColour(int number)
{
    return ThemeManager::Instance()->GetColor(static_cast<ThemeColorDefinition>(number));
}

// Looks the controls up in the main window by resource id and checks their class; a control that
// is missing or of another class is logged and leaves the panel not ready.
struct Finder
{
    // The search starts here unless get is given a narrower window. The flag ok is never set back
    // to true, so one failed lookup decides the outcome for the whole build.
    wxWindow* root;
    std::vector<std::pair<std::string, std::string>>& lookups;
    bool ok = true;
    // Each lookup is recorded before the search, so failed ones are in the list too. The result is
    // null both for a missing control and for one of another class, and callers have to test it;
    // the build goes on so that one run logs all the gaps.
    template <class T> T* get(const char* id, wxWindow* in = nullptr)
    {
        lookups.emplace_back(id, wxString(T::ms_classInfo.GetClassName()).ToStdString());
        wxWindow* window = (in ? in : root)->FindWindow(wxXmlResource::GetXRCID(id));
        T* found = dynamic_cast<T*>(window);
        if (!found)
        {
            ok = false;
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Parameter panel: \"%s\" %ls", id,
                           window ? L"is not of its class: wxStaticCast() used incorrectly"
                                  : L"is missing from the resources");
        }
        return found;
    }
};

// The minimum is set along with the size because a sizer would otherwise be free to shrink the
// control at the next layout.
void setSize(wxWindow* window, const wxSize& size)
{
    window->SetMinSize(size);
    window->SetSize(size);
}

// The group is initialised first and then filled in table order, which makes the table the place
// to change the order of the buttons.
void addItems(ZelRadioGroup* group, const std::vector<RadioItem>& items)
{
    group->Init(19, 0, false);
    Path folder = kButtons;
    for (const RadioItem& item : items)
        group->AddItem(item.value, folder, item.skin, item.region, 0, 0);
}

// The push flag is true for the stepping and thumbnail buttons and false for the popups, the
// rotation modes and the output edit button. The parent passed last is the panel the button is
// drawn on, so it must be the nearest one with a back buffer.
void button(RUDToggleButton* button, const wchar_t* skin, int region, bool push,
            ZelTransparencyWidget* parent)
{
    button->Init(kButtons, skin, region);
    button->SetButtonMode(push);
    button->SetParentBackBuffer(parent);
}

// The flag mid is true for the sliders of signed quantities such as speed, position and rotation,
// and for the transition parameters.
void slider(ZelHSlider* slider, bool mid, int region, ZelTransparencyWidget* parent)
{
    slider->Init(mid, region, ZelHSlider::NormalColor);
    slider->SetParentBackBuffer(parent);
}

} // namespace

// Every static text below the window gets the colour.
void RecursiveSetStaticTextColour(wxWindow& window, const wxColour& colour)
{
    const wxClassInfo* info = window.GetClassInfo();
    // The class name is compared exactly, so a class derived from ZelStaticText is not coloured
    // but walked through like a container.
    if (info && wxString(info->GetClassName()) == wxS("ZelStaticText"))
    {
        if (auto* text = dynamic_cast<ZelStaticText*>(&window))
            text->SetTextColor(colour);
        // A static text ends the descent on its branch; other windows pass the colour on to their
        // children.
        return;
    }
    for (wxWindow* child : window.GetChildren())
        RecursiveSetStaticTextColour(*child, colour);
}

// Builds one menu item with an optional icon. The item comes back unattached, and the menu takes
// ownership once the caller appends it. Any failure on the way to the icon leaves a usable item
// with its label alone.
wxMenuItem* getMenuItemValue(wxMenu* menu, int id, const wxString& label, const Path& folder,
                             const wchar_t* fileName, int width, int height)
{
    auto* item = new wxMenuItem(menu, id, label, wxEmptyString, wxITEM_NORMAL);
    if (!fileName)
        return item;
    // A copy, since DirectoryToFile turns the path itself into that of the file and the folder is
    // needed again for the next entry.
    Path file = folder;
    if (file.DirectoryToFile(fileName))
    {
        ZelResourcesService* resources = ZelResourcesService::Instance();
        // The image is owned here and freed at the end of the block; the item keeps a bitmap made
        // from it.
        std::unique_ptr<wxImage> image(resources ? resources->CreateWxImage(file, wxBITMAP_TYPE_ANY)
                                                 : nullptr);
        if (image && image->IsOk())
        {
            image->Rescale(width, height, wxIMAGE_QUALITY_BOX_AVERAGE);
            item->SetBitmap(wxBitmap(*image));
        }
    }
    return item;
}

// Construction has two stages. Up to buildPages nothing outside the panel is touched; after it, an
// incomplete panel stops with no handlers, drop targets or observers, which is why the later
// methods test ready_ before they use a control.
ParameterPanel::ParameterPanel(wxWindow* parent, LXFrame* frame, wxWindowID id, const wxPoint& position,
                               const wxSize& size, long style)
    : ZelAUINoteBook(parent, id, position, size, style), frame_(frame), parent_(parent),
      c_(std::make_unique<Controls>()), copyModeMenu_(std::make_unique<wxMenu>()),
      gesture_(std::make_unique<EditGesture>(*this))
{
    textColour_ = ThemeManager::Instance()->GetReadableTextColor(themeColour(27));
    BitmapResourceService* bitmaps = BitmapResourceService::Instance();
    const wchar_t* icons[3] = {L"bitmap:layers/lock_icons/icn-fx-white.png",
                               L"bitmap:layers/lock_icons/icn-mixing-white.png",
                               L"bitmap:layers/lock_icons/icn-position-white.png"};
    // An icon whose file does not exist is left empty in tabIcons_.
    for (int i = 0; i < 3; ++i)
        if (Path(icons[i]).Exists())
            tabIcons_[i] = bitmaps->GetBitmap(Path(icons[i]));
    buildPages();
    if (!ready_)
        return;
    // Handlers go on before the first update, and the output choice is filled after it. Both need
    // the controls that the ready check has just confirmed.
    bindHandlers();
    update(true, 0);
    RefreshSurfaceOutputs();
    // The window takes ownership of its drop target. The recursive call after it covers the
    // children alone, so the panel itself needs this line.
    SetDropTarget(new ZelCompositeDropTarget(this));
    setRecursiveDropTarget(*this, this);
    // A page found already existing in the main window need not be a child of the notebook, so the
    // pages are walked on their own. Children that got a target in the pass before are skipped.
    // The pointers are not null here, as a missing page would have ended construction above.
    for (Page page : {EffectPage, VisualPage, TransitionPage, MixingPage, PositionSizePage, OutputPage})
        setRecursiveDropTarget(*pages_[page], this);
    SetBackgroundColour(themeColour(6));
    if (MasterControl* master = MasterControl::Instance())
    {
        master->AddObserver(*this);
        // Remembered because the destructor also runs for a panel that stopped early and never
        // registered.
        masterObserved_ = true;
    }
    Bind(wxEVT_AUINOTEBOOK_DRAG_DONE, &ParameterPanel::onTabDrag, this);
}

// What the page steps share: the control lookups (a missing or mistyped control is logged and
// leaves the panel not ready), a page with its rounded sub-panel, a label.
struct ParameterPanel::Builder
{
    // Holds references to the panel and its controls and lives for the length of buildPages, so
    // nothing may keep a pointer to it.
    ParameterPanel& panel;
    Finder finder;
    Controls& c;

    template <class T> T* get(const char* id, wxWindow* in = nullptr) { return finder.get<T>(id, in); }

    // Finds a page and its sub-panel and prepares both. Null means that one of them is missing,
    // and the build step then skips all the controls of that page. The page is stored in pages_
    // even when it is null, so the tab code can test it there.
    ZelRoundedPanel* page(Page which, const char* sub, int minHeight)
    {
        auto* page = get<ZelPanel>(PageResource(which));
        panel.pages_[which] = page;
        if (!page)
            return nullptr;
        // A change of size is taken as a moment to save the tab layout.
        page->Bind(wxEVT_SIZE, &ParameterPanel::onPanelResize, &panel);
        auto* subPanel = get<ZelRoundedPanel>(sub, page);
        if (!subPanel)
            return nullptr;
        // A height of 0 leaves the minimum from the resources alone; the -1 leaves the width open.
        if (minHeight > 0)
            subPanel->SetMinSize(wxSize(-1, minHeight));
        subPanel->SetParentBackBuffer(page);
        // Both colours have alpha 0, so the centre is fully transparent.
        wxColour top(0, 0, 0, 0), bottom(0, 0, 0, 0);
        subPanel->SetCenterColors(top, bottom);
        return subPanel;
    }

    // Searches the whole window and not one page, so label ids have to be unique across pages.
    // Many callers drop the result: the call is still needed to set the text, and a missing label
    // still makes the panel not ready.
    ZelStaticText* label(const char* id, ZelTransparencyWidget* parent)
    {
        auto* text = get<ZelStaticText>(id);
        if (!text)
            return nullptr;
        // The resources give a label its text as its tooltip.
        if (const wxString words = text->GetToolTipText(); !words.empty())
        {
            text->SetLabel(words);
            // Once it has become the label, the text would otherwise pop up again when the mouse
            // rests on it.
            text->UnsetToolTip();
        }
        if (parent)
            text->SetParentBackBuffer(parent);
        return text;
    }
};

// Loads the pages, runs one build step per page and settles whether the panel is ready. Loading
// must come first because the steps find their controls by searching the window that by then
// contains the pages.
void ParameterPanel::buildPages()
{
    // The pages come from their own resource file; each is made a hidden child of the notebook
    // until it shows as a page. (Not of the main window: a frame fills its only child with its
    // client area, and hidden pages there would make the main panel a child among others.)
    wxWindow* window = parent_ ? wxGetTopLevelParent(parent_) : nullptr;
    if (!window)
        window = parent_;
    // From here on parent_ is the top-level window and not the parent given to the constructor;
    // UpdateNotebookTabs freezes this window.
    parent_ = window;
    for (int p = 0; p < kPageCount; ++p)
    {
        const char* resource = PageResource(static_cast<Page>(p));
        // A page already in the window is used as it is. Loading it again would give two windows
        // with the same id, and the search could return the wrong one.
        wxWindow* page = window->FindWindow(wxXmlResource::GetXRCID(resource));
        if (!page)
            page = wxXmlResource::Get()->LoadPanel(this, resource);
        if (page)
            page->Hide();
    }

    // The one Finder serves all steps, so its ok flag and the lookups add up over the pages.
    Builder b{*this, Finder{window, lookups_}, *c_};
    using Step = void (ParameterPanel::*)(Builder&);
    static constexpr Step kSteps[] = {
        &ParameterPanel::buildVisualPage,         &ParameterPanel::buildEffectPage,
        &ParameterPanel::buildTransitionPage,     &ParameterPanel::buildMixingPage,
        &ParameterPanel::buildPositionPage,       &ParameterPanel::buildOutputPage,
        &ParameterPanel::buildCrossTransitionPage};
    // The steps run to the end even after a failure, so that the log names the missing controls of
    // every page.
    for (Step step : kSteps)
        (this->*step)(b);
    // Runs before the result is known and therefore tests each icon itself.
    setPlaceholders();
    ready_ = b.finder.ok;
    if (!ready_)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Error: the parameter panel's pages are incomplete, the panel stays empty");
    // Moved with the window's panes, the panel says again where its parts are.
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             // The event is passed on so that the notebook still lays itself out. The log call is
             // postponed until after that, when the positions are the new ones.
             event.Skip();
             if (ready_ && (cell_ || layer_))
                 CallAfter(&ParameterPanel::logLayout);
         });
}

// The pattern of the page steps: an assignment inside the condition stores the control, null or
// not, and the set-up runs only when it was found. Nothing here reads the target; values come
// later through update.
void ParameterPanel::buildVisualPage(Builder& b)
{
    Controls& c = b.c;
    if ((c.visualSub = b.page(VisualPage, "ID_SUBPANEL_VISUAL", 364)))
    {
        ZelRoundedPanel* sub = c.visualSub;
        if ((c.visualIcon = b.get<RUDStaticBitmap>("ID_PARAM_VISUALICON")))
        {
            c.visualIcon->SetBorderStyle(5, themeColour(22));
            c.visualIcon->SetParentBackBuffer(sub);
        }
        if ((c.speed = b.get<ZelHSlider>("ID_PARAM_SPEED")))
        {
            slider(c.speed, true, 27, sub);
            setSize(c.speed, wxSize(312, 34));
            // A range even on both sides puts 0, standstill, at the middle of the slider.
            c.speed->SetRange(-4.0f, 4.0f);
        }
        if ((c.scratch = b.get<LXScratchWheelButton>("ID_PARAM_SCRATCH")))
        {
            setSize(c.scratch, wxSize(102, 34));
            c.scratch->SetParentBackBuffer(sub);
        }
        if ((c.scratchSensitivity = b.get<ZelHSlider>("ID_PARAM_SCRATCH_SENSITIVITY")))
        {
            slider(c.scratchSensitivity, false, 29, sub);
            setSize(c.scratchSensitivity, wxSize(130, 34));
        }
        if ((c.volume = b.get<ZelRotaryButton>("ID_PARAM_VOLUME")))
        {
            c.volume->initSize();
            c.volume->SetRegion(7);
            c.volume->SetParentBackBuffer(sub);
        }
        b.label("ID_SPEED_LABEL", sub);
        c.volumeLabel = b.label("ID_VOLUME_LABEL", sub);
        for (const char* id : {"ID_SEGMENT_LABEL", "ID_VISUAL_LABEL", "ID_LOOP_LABEL", "ID_SCRATCH_LABEL"})
            b.label(id, sub);
        if ((c.play = b.get<ZelRadioGroup>("ID_PARAM_PLAY")))
        {
            addItems(c.play, PlaybackModeItems());
            c.play->SetParentBackBuffer(sub);
        }
        if ((c.playback = b.get<RUDPlaybackControl>("ID_PARAM_PLAYBACKCONTROL")))
        {
            setSize(c.playback, wxSize(310, 24));
            c.playback->Init(L"current_frame.png", L"begin_frame.png", L"end_frame.png");
            c.playback->SetParentBackBuffer(sub);
        }
        if ((c.createThumb = b.get<RUDToggleButton>("ID_PARAM_CREATETHUMB")))
            button(c.createThumb, L"create-thumb", 73, true, sub);
        if ((c.priority = b.get<ZelRadioGroup>("ID_PARAM_PRIORITY")))
        {
            addItems(c.priority, PriorityItems());
            c.priority->SetParentBackBuffer(sub);
        }
        if ((c.layerAssignment = b.get<ZelRadioGroup>("ID_PARAM_LAYER_ASSIGNMENT")))
        {
            addItems(c.layerAssignment, LayerAssignmentItems());
            c.layerAssignment->SetParentBackBuffer(sub);
        }
        // The text field and the time field get no back buffer, unlike the controls drawn on the
        // sub-panel.
        c.text = b.get<wxTextCtrl>("ID_PARAM_TEXT");
        c.timecode = b.get<RUDTimeTextCtrl>("ID_TIMECODE");
        c.timecodeText = b.label("ID_TIMECODE_TEXT", sub);
        c.priorityLabel = b.label("ID_PRIORITY_LABEL", sub);
        c.layerAssignmentLabel = b.label("ID_PARAM_LAYERASS_LABEL", sub);
        c.flashTextLabel = b.label("ID_FLASHTEXT_LABEL", sub);
        if ((c.visualPrev = b.get<RUDToggleButton>("ID_PARAM_VISUAL_PREV")))
            button(c.visualPrev, L"prev-2", 121, true, sub);
        if ((c.visualNext = b.get<RUDToggleButton>("ID_PARAM_VISUAL_NEXT")))
        {
            button(c.visualNext, L"next-2", 122, true, sub);
            // The button is made one pixel wider than its skin and resources gave it, which is why
            // this follows button().
            const wxSize wider = c.visualNext->GetSize() + wxSize(1, 0);
            setSize(c.visualNext, wider);
        }
    }
}

// The name, icon and stepping controls sit on a translucent panel of their own, while the four
// parameter sliders sit on the page's sub-panel. That decides which back buffer each of them is
// given.
void ParameterPanel::buildEffectPage(Builder& b)
{
    Controls& c = b.c;
    if ((c.effectSub = b.page(EffectPage, "ID_SUBPANEL_EFFECTS", 340)))
    {
        ZelRoundedPanel* sub = c.effectSub;
        if ((c.effectSelection = b.get<ZelRoundedPanel>("ID_EFFECT_SELECTION_PANEL")))
        {
            c.effectSelection->SetColorPreset(ZelRoundedPanelTranslucent);
            c.effectSelection->SetParentBackBuffer(sub);
        }
        // Falls back to the sub-panel so that the set-up below has a parent to draw on even if the
        // selection panel was not found.
        ZelRoundedPanel* selection = c.effectSelection ? c.effectSelection : sub;
        if ((c.effectIcon = b.get<RUDStaticBitmap>("ID_PARAM_EFFECTICON")))
        {
            c.effectIcon->SetBorderStyle(15, themeColour(25));
            c.effectIcon->SetParentBackBuffer(selection);
        }
        if ((c.effectName = b.label("ID_PARAM_EFFECTNAME", selection)))
        {
            c.effectName->SetOwnFont(ThemeManager::Instance()->largeBoldFont);
            c.effectName->SetTextClipping(true);
        }
        // Pairs the address of the member with its id, so one body fills both labels.
        for (auto [slot, id] : {std::pair{&c.prevEffectName, "ID_PREV_EFFECT_NAME"},
                                std::pair{&c.nextEffectName, "ID_NEXT_EFFECT_NAME"}})
            if ((*slot = b.label(id, selection)))
            {
                // Side by side: a long name is cut in its own box rather than running on.
                (*slot)->SetTextColor(themeColour(22));
                (*slot)->SetTextClipping(true);
            }
        // Label heights, 28 pixels apart, one for each parameter row.
        const int labelY[4] = {83, 111, 139, 167};
        for (int k = 0; k < 4; ++k)
        {
            // Ids count from 1 and the array from 0: k = 2 looks for ID_PARAM_FXPARAM3 and gets
            // help region 93.
            const std::string slider_id = "ID_PARAM_FXPARAM" + std::to_string(k + 1);
            const std::string text_id = "ID_PARAM_FXTEXT" + std::to_string(k + 1);
            if ((c.fxParam[k] = b.get<ZelHSlider>(slider_id.c_str())))
            {
                slider(c.fxParam[k], false, 91 + k, sub);
                setSize(c.fxParam[k], wxSize(214, 20));
            }
            // Keeps the x from the resources and replaces the y alone.
            if ((c.fxText[k] = b.label(text_id.c_str(), sub)))
                c.fxText[k]->SetOriginalPosition(wxPoint(c.fxText[k]->GetPosition().x, labelY[k]));
        }
        if ((c.effectPrev = b.get<RUDToggleButton>("ID_PARAM_EFFECT_PREV")))
            button(c.effectPrev, L"btn_list-prev", 123, true, selection);
        if ((c.effectNext = b.get<RUDToggleButton>("ID_PARAM_EFFECT_NEXT")))
            button(c.effectNext, L"btn_list-next", 124, true, selection);
        if ((c.effectSelect = b.get<ZelHSlider>("ID_PARAM_EFFECT_SELECT")))
        {
            slider(c.effectSelect, false, 127, selection);
            setSize(c.effectSelect, wxSize(260, 20));
        }
    }
}

// Laid out like the effect page, with the names and stepping buttons on a selection panel. The
// parameter sliders take help regions 95 to 98, following those of the effect sliders. The fade
// time slider belongs to this page too, with a label of its own for the time in words.
void ParameterPanel::buildTransitionPage(Builder& b)
{
    Controls& c = b.c;
    if ((c.transitionSub = b.page(TransitionPage, "ID_SUBPANEL_TRANSITIONS", 340)))
    {
        ZelRoundedPanel* sub = c.transitionSub;
        if ((c.transitionSelection = b.get<ZelRoundedPanel>("ID_TRANS_SELECTION_PANEL")))
        {
            c.transitionSelection->SetColorPreset(ZelRoundedPanelTranslucent);
            c.transitionSelection->SetParentBackBuffer(sub);
        }
        ZelRoundedPanel* selection = c.transitionSelection ? c.transitionSelection : sub;
        if ((c.transitionIcon = b.get<RUDStaticBitmap>("ID_PARAM_TRANSITIONICON")))
        {
            c.transitionIcon->SetBorderStyle(15, themeColour(25));
            c.transitionIcon->SetParentBackBuffer(selection);
        }
        for (auto [slot, id] : {std::pair{&c.prevTransitionName, "ID_PREV_TRANSITIONNAME"},
                                std::pair{&c.nextTransitionName, "ID_NEXT_TRANSITIONNAME"}})
            if ((*slot = b.label(id, selection)))
            {
                // Side by side: a long name is cut in its own box rather than running on.
                (*slot)->SetTextColor(themeColour(22));
                (*slot)->SetTextClipping(true);
            }
        if ((c.transitionName = b.label("ID_PARAM_TRANSITIONNAME", selection)))
        {
            c.transitionName->SetOwnFont(ThemeManager::Instance()->largeBoldFont);
            c.transitionName->SetTextClipping(true);
        }
        if ((c.transitionPrev = b.get<RUDToggleButton>("ID_PARAM_TRANSITION_PREV")))
            button(c.transitionPrev, L"btn_list-prev", 128, true, selection);
        if ((c.transitionNext = b.get<RUDToggleButton>("ID_PARAM_TRANSITION_NEXT")))
            button(c.transitionNext, L"btn_list-next", 129, true, selection);
        for (int k = 0; k < 4; ++k)
        {
            const std::string slider_id = "ID_PARAM_TXPARAM" + std::to_string(k + 1);
            const std::string text_id = "ID_PARAM_TXTEXT" + std::to_string(k + 1);
            if ((c.txParam[k] = b.get<ZelHSlider>(slider_id.c_str())))
            {
                slider(c.txParam[k], true, 95 + k, sub);
                setSize(c.txParam[k], wxSize(240, 20));
            }
            c.txText[k] = b.label(text_id.c_str(), sub);
        }
        b.label("ID_PARAM_TRANSTIME", sub);
        if ((c.fadeTime = b.get<ZelHSlider>("ID_PARAM_FADETIME")))
            slider(c.fadeTime, false, 22, sub);
        c.fadeTimeLabel = b.label("ID_FADETIME_LABEL", sub);
    }
}

// Passes 0 for the height, so this page alone of those built with page() keeps the minimum of its
// resources. It also fills the copy-mode menu, which therefore stays empty if the sub-panel is
// missing.
void ParameterPanel::buildMixingPage(Builder& b)
{
    Controls& c = b.c;
    if ((c.mixingSub = b.page(MixingPage, "ID_SUBPANEL_MIXING", 0)))
    {
        ZelRoundedPanel* sub = c.mixingSub;
        if ((c.transparency = b.get<ZelHSlider>("ID_PARAM_TRANSPARENCY")))
            slider(c.transparency, false, 21, sub);
        if ((c.maskMode = b.get<ZelRadioGroup>("ID_PARAM_MASK_MODE")))
        {
            setSize(c.maskMode, wxSize(180, 36));
            addItems(c.maskMode, MaskingModeItems());
            c.maskMode->SetParentBackBuffer(sub);
        }
        if ((c.mask = b.get<RUDMaskingControl>("ID_PARAM_MASK")))
        {
            setSize(c.mask, wxSize(200, 38));
            c.mask->Init(L"top_left_cursor.png", L"top_right_cursor.png", L"bottom_left_cursor.png",
                         L"bottom_right_cursor.png", L"chroma_ramp.jpg", L"luma_ramp.jpg");
            c.mask->SetParentBackBuffer(sub);
        }
        for (const char* id :
             {"ID_PRESET_LABEL", "ID_TRANSPARENCY_LABEL", "ID_COPYMODE_LABEL", "ID_MAKSMODE_LABEL",
              "ID_KEYRANGE_LABEL", "ID_RED_LABEL", "ID_GREEN_LABEL", "ID_BLUE_LABEL"})
            b.label(id, sub);
        // The table keeps each knob's member, id and help region together, so the three are set up
        // by one loop.
        const std::pair<ZelRotaryButton**, std::pair<const char*, int>> knobs[] = {
            {&c.red, {"ID_PARAM_RED", 99}},
            {&c.green, {"ID_PARAM_GREEN", 100}},
            {&c.blue, {"ID_PARAM_BLUE", 101}}};
        for (const auto& [slot, setup] : knobs)
            if ((*slot = b.get<ZelRotaryButton>(setup.first)))
            {
                (*slot)->initSize();
                (*slot)->SetRegion(setup.second);
                (*slot)->SetParentBackBuffer(sub);
            }
        wxString presets = wxS("Presets");
        if ((c.mixingPreset = b.get<RUDLabelToggleButton>("ID_MIXING_PRESET")))
        {
            button(c.mixingPreset, L"popup", 118, false, sub);
            c.mixingPreset->SetLabelText(presets);
        }
        if ((c.copyMode = b.get<RUDLabelToggleButton>("ID_PARAM_COPY_MODE")))
        {
            button(c.copyMode, L"popup", 120, false, sub);
            wxString replace = wxS("Replace");
            c.copyMode->SetLabelText(replace);
        }
        // The separator lines are added as ordinary items with their shared identifier, so
        // choosing one raises a menu event like the rest and the identifier has to be filtered by
        // whoever handles it. The menu owns the items after Append.
        for (const CopyModeEntry& entry : CopyModeMenu())
            copyModeMenu_->Append(
                getMenuItemValue(copyModeMenu_.get(), entry.id, entry.label, kButtons, entry.icon, 16, 16));
    }
}

// The help regions of the loops run on from each other: 103 to 105 for position, 106 and 107 for
// size, 108 to 110 for rotation, and 84 to 86 for the rotation modes. A further axis would run
// into the next group.
void ParameterPanel::buildPositionPage(Builder& b)
{
    Controls& c = b.c;
    if ((c.positionSub = b.page(PositionSizePage, "ID_SUBPANEL_POSITION", 340)))
    {
        ZelRoundedPanel* sub = c.positionSub;
        if ((c.shape = b.get<ZelRadioGroup>("ID_PARAM_SHAPE")))
        {
            addItems(c.shape, ShapeItems());
            c.shape->SetParentBackBuffer(sub);
        }
        if ((c.tiling = b.get<ZelHSlider>("ID_PARAM_TILING")))
            slider(c.tiling, false, 102, sub);
        if ((c.positionControl = b.get<RUDPositionControl>("ID_PARAM_POSITIONCTRL")))
        {
            c.positionControl->Init(L"background.png", L"background_inactive.png", L"sizer.png", L"grid.png");
            c.positionControl->SetParentBackBuffer(sub);
        }
        const char* positions[3] = {"ID_PARAM_POSITIONX", "ID_PARAM_POSITIONY", "ID_PARAM_POSITIONZ"};
        const char* rotations[3] = {"ID_PARAM_ROTATIONX", "ID_PARAM_ROTATIONY", "ID_PARAM_ROTATIONZ"};
        const char* modes[3] = {"ID_PARAM_ROTATIONXMODE", "ID_PARAM_ROTATIONYMODE", "ID_PARAM_ROTATIONZMODE"};
        for (int k = 0; k < 3; ++k)
        {
            if ((c.position[k] = b.get<ZelHSlider>(positions[k])))
                slider(c.position[k], true, 103 + k, sub);
            if ((c.rotation[k] = b.get<ZelHSlider>(rotations[k])))
            {
                slider(c.rotation[k], true, 108 + k, sub);
                // Rotation is shown in degrees around a zero in the middle.
                c.rotation[k]->SetRange(-180.0f, 180.0f);
            }
            if ((c.rotationMode[k] = b.get<RUDToggleButton>(modes[k])))
                button(c.rotationMode[k], L"rotation-mode", 84 + k, false, sub);
        }
        const char* sizes[2] = {"ID_PARAM_SIZEX", "ID_PARAM_SIZEY"};
        for (int k = 0; k < 2; ++k)
            if ((c.size[k] = b.get<ZelHSlider>(sizes[k])))
                slider(c.size[k], false, 106 + k, sub);
        for (const char* id :
             {"ID_POSITION_LABEL", "ID_POSITIONX_LABEL", "ID_POSITIONY_LABEL", "ID_POSITIONZ_LABEL",
              "ID_SIZE_LABEL", "ID_SIZEX_LABEL", "ID_SIZEY_LABEL", "ID_ROTATION_LABEL", "ID_ROTATIONX_LABEL",
              "ID_ROTATIONY_LABEL", "ID_ROTATIONZ_LABEL", "ID_SHAPE_LABEL", "ID_TILING_LABEL",
              "ID_COLOR_LABEL", "ID_POSITIONSIZE_PRESET_LABEL"})
            b.label(id, sub);
        if ((c.positionPreset = b.get<RUDLabelToggleButton>("ID_POSITION_PRESET")))
        {
            button(c.positionPreset, L"popup", 119, false, sub);
            wxString presets = wxS("Presets");
            c.positionPreset->SetLabelText(presets);
        }
    }
}

// The surface buttons are drawn on the selector panel, the edit button on the sub-panel. The
// output choice is left empty here and is filled by RefreshSurfaceOutputs.
void ParameterPanel::buildOutputPage(Builder& b)
{
    Controls& c = b.c;
    if ((c.outputSub = b.page(OutputPage, "ID_SUBPANEL_OUTPUT", 340)))
    {
        ZelRoundedPanel* sub = c.outputSub;
        c.outputChoice = b.get<wxChoice>("ID_PARAM_OUTPUTCHOICE");
        b.label("ID_OUTPUT_EDIT_LABEL", sub);
        b.label("ID_OUTPUT_SURFACE_LABEL", sub);
        auto* selector = b.get<ZelRoundedPanel>("ID_SURFACE_SELECTOR_PANEL");
        if (selector)
        {
            selector->SetColorPreset(ZelRoundedPanelTranslucent);
            // The width is fixed at 250 and the height kept, for the minimum as well as the actual
            // size, so that a layout does not undo it.
            selector->SetMinSize(wxSize(250, selector->GetMinSize().y));
            selector->SetSize(wxSize(250, selector->GetSize().y));
            selector->SetParentBackBuffer(sub);
        }
        ZelRoundedPanel* on = selector ? selector : sub;
        if ((c.surfacePrev = b.get<RUDToggleButton>("ID_PARAM_SURFACE_PREV")))
            button(c.surfacePrev, L"btn_list-prev", 125, true, on);
        if ((c.surfaceNext = b.get<RUDToggleButton>("ID_PARAM_SURFACE_NEXT")))
            button(c.surfaceNext, L"btn_list-next", 126, true, on);
        if ((c.editOutput = b.get<RUDToggleButton>("ID_PARAM_EDITOUTPUT")))
            button(c.editOutput, L"output_edit_groups", 0, false, sub);
    }
}

// Does not use page(), since this page has no rounded sub-panel. It stores the page and binds the
// resize handler itself.
void ParameterPanel::buildCrossTransitionPage(Builder& b)
{
    // The crossfader panel lives inside the page, the transition editor anywhere
    // in the window.
    if (auto* cross = b.get<ZelPanel>(PageResource(CrossTransitionPage)))
    {
        pages_[CrossTransitionPage] = cross;
        cross->Bind(wxEVT_SIZE, &ParameterPanel::onPanelResize, this);
        // Searched directly because the window is wanted through two unrelated bases, and either
        // cast may fail without making the panel incomplete. The lookup with get in the else
        // branch runs when the window is absent and serves to log that and clear the ready state.
        if (wxWindow* crossfader = cross->FindWindow(wxXmlResource::GetXRCID("ID_CROSSFADERPANEL")))
        {
            crossfaderPanel_ = dynamic_cast<ParameterSubPanel*>(crossfader);
            if (crossfaderPanel_)
                crossfaderPanel_->InitSubPanel(cross->GetSizer(), this);
            if (auto* widget = dynamic_cast<ZelTransparencyWidget*>(crossfader))
                widget->SetParentBackBuffer(cross);
        }
        else
            b.get<wxWindow>("ID_CROSSFADERPANEL", cross);
        // Any window class is accepted under this id. If it is not a ParameterSubPanel the member
        // stays null, so its users must test it.
        if (wxWindow* editor = b.get<wxWindow>("ID_CROSSFADER_TRANSITION_PANEL"))
            crossTransitionEditor_ = dynamic_cast<ParameterSubPanel*>(editor);
    }
}

// The placeholders of a target without visual, effect or transition.
void ParameterPanel::setPlaceholders()
{
    Controls& c = *c_;
    BitmapResourceService* bitmaps = BitmapResourceService::Instance();
    const std::pair<std::shared_ptr<const wxBitmap>*, const wchar_t*> placeholders[] = {
        {&noVisual_, L"bitmap:skin/no_visual.png"},
        {&noEffect_, L"bitmap:skin/no_effect.png"},
        {&noTransition_, L"bitmap:skin/no_transition.png"}};
    // A picture whose file does not exist leaves its member empty, and the icon then keeps what
    // the resources gave it. The bitmaps are shared, so the icon and the member hold the same one.
    for (const auto& [slot, file] : placeholders)
        if (Path(file).Exists())
            *slot = bitmaps->GetBitmap(Path(file));
    if (c.visualIcon && noVisual_)
        c.visualIcon->SetBitmap(noVisual_);
    if (c.effectIcon && noEffect_)
        c.effectIcon->SetBitmap(noEffect_);
    if (c.transitionIcon && noTransition_)
        c.transitionIcon->SetBitmap(noTransition_);
}

// Takes the panel out of every observer list it may still be in, as a later notification would
// reach a destroyed object. The property lists must therefore outlive the panel or be released
// before through Reset.
ParameterPanel::~ParameterPanel()
{
    // Exists is asked first because the master control may already be gone when the program shuts
    // down.
    if (masterObserved_ && MasterControl::Exists())
        MasterControl::Instance()->RemoveObserver(*this);
    if (list_)
        list_->RemoveObserver(*this);
    if (outputList_)
        outputList_->RemoveObserver(*this);
}

// Lets go of the target's list. The cache is emptied with it because its pointers lead into that
// list. An output list remains registered until Reset or the destructor removes it.
void ParameterPanel::Close()
{
    if (list_)
        list_->RemoveObserver(*this);
    list_ = nullptr;
    cached_.clear();
}

// Targets -------------------------------------------------------------------------------------

WatchedVariable* ParameterPanel::var(int id) const
{
    // Null covers two cases: a code that was never cached, and one that was cached but is not in
    // the list. Callers need not tell them apart. The cast is unchecked, so nothing but a
    // WatchedVariable may be put in the cache.
    auto found = cached_.find(id);
    return found == cached_.end() ? nullptr : static_cast<WatchedVariable*>(found->second);
}

Variable* ParameterPanel::GetCachedVariable(int id) const
{
    return var(id);
}

// Lets a caller read a variable that the current target may not have, with the default to use in
// that case.
float ParameterPanel::value(int id, float otherwise) const
{
    WatchedVariable* v = var(id);
    return v ? v->GetFloat() : otherwise;
}

// Saves under the current view, so it has to run before view_ changes. Before the first target
// there is no view to save for.
void ParameterPanel::storePerspective()
{
    if (view_ != ViewNone)
        perspectives_[view_] = SavePerspective();
}

// Shows a cell on its own, with no layer. Returns true if the target is a different one from
// before, and false also when the panel is not ready.
bool ParameterPanel::SetCell(LXv4::Cell& cell)
{
    if (!ready_)
        return false;
    // Worked out before the members are overwritten. The same cell counts as changed when it was
    // shown through a layer, because its assignable controls then had other targets.
    const bool changed = cell_ != &cell || layer_;
    if (view_ == ViewNone)
    {
        view_ = ViewCellOrLayer;
        UpdateNotebookTabs();
    }
    else
    {
        storePerspective();
        // The tabs are rebuilt just when the view differs, so going from cell to cell leaves the
        // order and the selected tab alone.
        const bool wasOutput = view_ == ViewLayerOutput;
        view_ = ViewCellOrLayer;
        if (wasOutput)
            UpdateNotebookTabs();
    }
    cell_ = &cell;
    // Cleared before the list is set, since setPropertyList looks at layer_ to decide whether the
    // output faders are cached.
    layer_ = nullptr;
    setPropertyList(&cell.GetPropertyList(), true);
    if (changed)
        UpdateAssignableWidgets();
    // Postponed so that the log gives positions after the pending layout.
    CallAfter(&ParameterPanel::logLayout);
    return changed;
}

// Shows a layer and, if it has one, the cell in it. Both members are then set, and cell_ together
// with layer_ means a cell reached through its layer.
bool ParameterPanel::SetLayer(Layer& layer)
{
    if (!ready_)
        return false;
    storePerspective();
    const bool wasCellOrLayer = view_ == ViewCellOrLayer;
    view_ = ViewCellOrLayer;
    layer_ = &layer;
    cell_ = layer.GetCell();
    // The cell's variables take the place of the layer's own while a cell is in the layer.
    setPropertyList(cell_ ? &cell_->GetPropertyList() : &layer.GetPropertyList(), true);
    if (!wasCellOrLayer)
        UpdateNotebookTabs();
    UpdateAssignableWidgets();
    CallAfter(&ParameterPanel::logLayout);
    return true;
}

// Shows the output side of a layer. Returns true if the layer or its cell differs from before; a
// mere change of view on the same layer returns false although the tabs are rebuilt.
bool ParameterPanel::SetOutput(Layer& layer)
{
    if (!ready_)
        return false;
    storePerspective();
    const bool wasOutput = view_ == ViewLayerOutput;
    const bool changed = layer_ != &layer || cell_ != layer.GetCell();
    view_ = ViewLayerOutput;
    layer_ = &layer;
    cell_ = layer.GetCell();
    if (cell_)
        setPropertyList(&cell_->GetPropertyList(), true);
    else
    {
        // No refresh here because the next call ends with one. The order is fixed: setPropertyList
        // empties the cache, and the entries from the output list have to be written over it
        // afterwards.
        setPropertyList(&layer.GetPropertyList(), false);
        setOutputPropertyList(&layer.GetTQOutput().GetPropertyList());
    }
    if (!wasOutput)
        UpdateNotebookTabs();
    UpdateAssignableWidgets();
    CallAfter(&ParameterPanel::logLayout);
    return changed;
}

// Writes one log line with the target, the page and the screen positions of the tabs and some
// controls. It reads and changes nothing in the model, and it is mostly reached through CallAfter.
void ParameterPanel::logLayout()
{
    auto rect = [](const wxRect& r)
    { return wxString::Format(wxS("[x:%d, y:%d, w:%d, h:%d]"), r.x, r.y, r.width, r.height); };
    wxString what = wxS("nothing");
    if (cell_)
        what =
            wxString::Format(wxS("cell %d of bank %d"), cell_->GetCellIndex() + 1, cell_->GetBankIndex() + 1);
    else if (layer_)
        what = wxString::Format(wxS("layer %d"), 8 - layer_->GetIndex());
    if (view_ == ViewLayerOutput)
        what += wxS(" (output)");
    wxString tabs;
    for (size_t i = 0; i < GetPageCount(); ++i)
    {
        wxAuiTabCtrl* ctrl = nullptr;
        int index = 0;
        // A page without a tab control has no rectangle to report and is passed over.
        if (!FindTab(ZelAUINoteBook::GetPage(i), &ctrl, &index) || !ctrl)
            continue;
        wxRect r = ctrl->GetPage(index).rect;
        // The tab's rectangle is relative to its tab control, and the log wants screen coordinates
        // like the others.
        r.SetPosition(ctrl->ClientToScreen(r.GetPosition()));
        tabs += wxString::Format(wxS(", tab %s at "), GetPageText(i)) + rect(r);
    }
    // A missing or hidden control is reported as an empty rectangle.
    const auto onScreen = [](wxWindow* w)
    { return w && w->IsShownOnScreen() ? w->GetScreenRect() : wxRect(); };
    const wxString copyMode = c_->copyMode ? c_->copyMode->GetLabelText() : wxString();
    wxString effectSliders;
    for (size_t k = 0; k < std::size(c_->fxParam); ++k)
        if (wxWindow* slider = c_->fxParam[k]; slider && slider->IsShownOnScreen())
            effectSliders += wxString::Format(wxS(", effect parameter %d at "), static_cast<int>(k + 1)) +
                             rect(slider->GetScreenRect());
    // The Flash text field, where a text movie's text is typed.
    const wxString text = c_->text
                              ? wxString::Format(wxS(", text (%s) at "),
                                                 c_->text->IsEditable() ? wxS("editable") : wxS("locked")) +
                                    rect(onScreen(c_->text))
                              : wxString();
    // The strings made inside the argument list live until the call is over, so their character
    // pointers are valid for the log. Moving such an expression into a pointer variable beforehand
    // would leave it dangling.
    Trace::UserLog(
        __FILE_NAME__, __LINE__,
        L"Parameters: %ls shown, page %ls, panel at %ls%ls, speed at %ls, copy mode \"%ls\" at %ls%ls%ls",
        what.wc_str(), GetSelection() >= 0 ? GetPageText(GetSelection()).wc_str() : L"none",
        rect(GetScreenRect()).wc_str(), tabs.wc_str(), rect(onScreen(c_->speed)).wc_str(), copyMode.wc_str(),
        rect(onScreen(c_->copyMode)).wc_str(), effectSliders.wc_str(), text.wc_str());
}

// Returns the panel to having no target. The view and its tabs stay, so the pages remain visible
// but empty.
void ParameterPanel::Reset()
{
    if (!ready_)
        return;
    if (cell_ || layer_)
        Refresh();
    cell_ = nullptr;
    layer_ = nullptr;
    // Both lists are left before the pointers are cleared, and the cache is emptied before update
    // so that it finds no variable of the old target.
    if (list_)
        list_->RemoveObserver(*this);
    if (outputList_)
        outputList_->RemoveObserver(*this);
    list_ = nullptr;
    outputList_ = nullptr;
    cached_.clear();
    update(true, 0);
    UpdateAssignableWidgets();
}

// Refills the cache from the current list, starting from empty so that no pointer into the former
// list survives. A variable the list lacks is stored as null. Entries taken from an output list
// are lost here, and the callers put back those they need.
void ParameterPanel::cacheVariables()
{
    cached_.clear();
    if (!list_)
        return;
    for (int id : kCachedIds)
        cached_[id] = list_->FindVariable(id);
    // In live mode the transition parameters and the output index belong to the target itself. In
    // other modes they start as null, and setOutputPropertyList supplies them for a layer output.
    const bool live = ApplicationHost::Get().GetMode() == ApplicationMode_Live;
    for (int k = 0; k < 4; ++k)
        cached_[kTransitionSlots[k]] = live ? list_->FindVariable(kTransitionSlots[k]) : nullptr;
    cached_[kOutputIndex] = live ? list_->FindVariable(kOutputIndex) : nullptr;
}

// Moves the panel from one list to another: leave the old, cache from the new, then observe the
// new. With the same list nothing happens, not even the refresh asked for.
void ParameterPanel::setPropertyList(PropertyList* list, bool refresh)
{
    if (list == list_)
        return;
    if (list_)
        list_->RemoveObserver(*this);
    list_ = list;
    cacheVariables();
    // An output list stays bound: its faders remain cached.
    if (outputList_)
        for (int id : kOutputFaders)
            cached_[id] = layer_ ? outputList_->FindVariable(id) : nullptr;
    if (list_)
        list_->AddObserver(*this);
    if (refresh)
        update(true, 0);
}

// Puts the output's variables into the cache under the keys the panel already reads. A null list
// is allowed and turns those entries to null.
void ParameterPanel::setOutputPropertyList(PropertyList* list)
{
    // The list's ORLI variable is stored under the key RLID, so the output choice is read the same
    // way for both kinds of target.
    cached_[kOutputIndex] = list ? list->FindVariable(MakeFourCC("ORLI")) : nullptr;
    for (int id : kOutputFaders)
        cached_[id] = list && layer_ ? list->FindVariable(id) : nullptr;
    // For example, OTP1 of the output list is found under TXP1, and the transition sliders need
    // not know which list they show.
    for (int k = 0; k < 4; ++k)
        cached_[kTransitionSlots[k]] = list ? list->FindVariable(kOutputSlots[k]) : nullptr;
    // The observer is moved only for another list, so binding the same one again does not register
    // the panel twice. The cache above is still renewed in that case, as it may just have been
    // emptied.
    if (list != outputList_)
    {
        if (outputList_)
            outputList_->RemoveObserver(*this);
        if (list)
            list->AddObserver(*this);
    }
    outputList_ = list;
    update(true, 0);
}

// Pages ---------------------------------------------------------------------------------------

std::vector<std::wstring> ParameterPanel::GetPageTitles() const
{
    std::vector<std::wstring> titles;
    for (size_t i = 0; i < GetPageCount(); ++i)
        titles.push_back(GetPageText(i).ToStdWstring());
    return titles;
}

// The result has the form "Visual|Effect|Mixing#1": titles from left to right, then the index of
// the selected tab. Without pages the text is empty, which is also how a view without a saved
// order looks.
wxString ParameterPanel::SavePerspective() const
{
    // wxAuiNotebook keeps no perspective text of its own: the tab titles in order and the
    // selected tab stand for it.
    wxString text;
    for (size_t i = 0; i < GetPageCount(); ++i)
        text += (i ? wxS("|") : wxS("")) + GetPageText(i);
    if (GetPageCount() > 0)
        text += wxString::Format(wxS("#%d"), GetSelection());
    return text;
}

// Reverses SavePerspective. Titles that no longer exist are skipped, and pages not named end up
// behind the named ones in their present order.
bool ParameterPanel::LoadPerspective(const wxString& perspective)
{
    const wxString order = perspective.BeforeLast('#');
    long selection = -1;
    perspective.AfterLast('#').ToLong(&selection);
    wxArrayString titles = wxStringTokenize(order, wxS("|"));
    size_t target = 0;
    for (const wxString& title : titles)
    {
        // Places before target are settled, so the search starts there. With Visual, Effect,
        // Mixing open and "Effect|Visual|Mixing" saved, Effect is found at 1 and moved to 0, after
        // which Visual and Mixing are already in place.
        for (size_t i = target; i < GetPageCount(); ++i)
            if (GetPageText(i) == title)
            {
                if (i != target)
                {
                    wxWindow* page = ZelAUINoteBook::GetPage(i);
                    // RemovePage takes the tab away without destroying the window, so the same
                    // page can be inserted again.
                    RemovePage(i);
                    InsertPage(target, page, title, false);
                }
                ++target;
                break;
            }
    }
    // Done last because the saved index refers to the restored order. An index beyond the present
    // pages is dropped.
    if (selection >= 0 && static_cast<size_t>(selection) < GetPageCount())
        SetSelection(selection);
    return true;
}

// Puts a page at a place in the notebook or takes it out. Calling it for a page already as asked
// changes nothing, and a null page is ignored.
void ParameterPanel::showTab(wxWindow* page, const wxString& title, bool show, int index)
{
    if (!page)
        return;
    const int at = GetPageIndex(page);
    if (show)
    {
        if (at == index)
            return;
        if (at != wxNOT_FOUND)
            RemovePage(at);
        // The count is taken after the removal, and an index past the end is reduced to an append.
        InsertPage(std::min<size_t>(index, GetPageCount()), page, title, false);
    }
    else if (at != wxNOT_FOUND)
    {
        RemovePage(at);
        // A removed page is still a live window and has to be hidden, or it could stay visible
        // outside the tabs.
        page->Hide();
    }
}

// Makes the tabs match the view, the application mode and the display-output preference. Redrawing
// is held back from Freeze to Thaw, so a return added between them would leave the window frozen.
void ParameterPanel::UpdateNotebookTabs()
{
    if (!ready_)
        return;
    wxWindow* window = frame_ ? static_cast<wxWindow*>(parent_) : this;
    window->Freeze();
    // A call before the first target settles the view on a cell or layer, which gives the
    // perspectives a valid slot.
    if (view_ == ViewNone)
        view_ = ViewCellOrLayer;
    const int mode = ApplicationHost::Get().GetMode();
    if (pagesMode_ != mode)
    {
        // The saved orders belong to the page set of the former mode and are dropped for both
        // views.
        perspectives_[0].clear();
        perspectives_[1].clear();
        pagesMode_ = mode;
    }
    const int outputMode = Preferences::Instance()->GetVideoMappingMode();
    const std::vector<ShownPage> shown = PagesFor(static_cast<View>(view_), pagesMode_, outputMode, mode);
    // Pages that go first, then the others in their places.
    for (int p = 0; p < kPageCount; ++p)
        if (std::find(shown.begin(), shown.end(), ShownPage{static_cast<Page>(p), nullptr}) == shown.end())
            showTab(pages_[p], wxEmptyString, false, 0);
    // With the unwanted pages gone, the index in the list is also the place among the tabs. The
    // output page is left to updateOutputTab, which has its own rule for its place.
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].page != OutputPage)
            showTab(pages_[shown[i].page], shown[i].title, true, static_cast<int>(i));
    updateOutputTab();
    // A saved order can be applied only once its pages are in. Without one the first tab is
    // selected.
    if (!perspectives_[view_].empty())
        LoadPerspective(perspectives_[view_]);
    else if (GetPageCount() > 0)
        SetSelection(0);
    if (pagesMode_ != 0)
        updateTabsIcons();
    window->Thaw();
}

// Decides on the output tab alone, so it can also run without rebuilding the others. The condition
// has to stay the same as in PagesFor, which includes the page in its list by the same test.
void ParameterPanel::updateOutputTab()
{
    const int mode = ApplicationHost::Get().GetMode();
    const bool show = Preferences::Instance()->GetVideoMappingMode() == DisplayOutputMode_Mapping &&
                      (view_ == ViewLayerOutput || mode == 0);
    wxWindow* page = pages_[OutputPage];
    if (show)
    {
        const int at = GetPageIndex(page);
        // A tab already present keeps its place, so one dragged elsewhere is not moved back. A new
        // one goes to the end.
        showTab(page, wxS("Output"), true, at == wxNOT_FOUND ? static_cast<int>(GetPageCount()) : at);
    }
    else
        showTab(page, wxEmptyString, false, 0);
}

// The tabs come first, then the cache, whose live entries depend on the mode, and then the values
// and assignments that read the cache.
void ParameterPanel::OnModeChanged()
{
    if (!ready_)
        return;
    UpdateNotebookTabs();
    cacheVariables();
    update(true, 0);
    UpdateAssignableWidgets();
}

void ParameterPanel::onPanelResize(wxSizeEvent& event)
{
    storePerspective();
    // Passed on so that the page still lays out its own contents.
    event.Skip();
}

// Returns the page selected before, as the base class does, and logs only when the selection
// really moved and a target is shown.
int ParameterPanel::SetSelection(size_t page)
{
    // The notebook takes no page-change events of its own (see ZelAUINoteBook): a tab clicked
    // comes here.
    const int previous = ZelAUINoteBook::SetSelection(page);
    if (ready_ && (cell_ || layer_) && previous != static_cast<int>(page))
        CallAfter(&ParameterPanel::logLayout);
    return previous;
}

void ParameterPanel::onTabDrag(wxAuiNotebookEvent& event)
{
    if (cell_ || layer_)
        storePerspective();
    event.Skip();
}

// Shows or hides the effect-selection slider. In mode 1 a cell shown on its own hides it whatever
// the argument says; with a layer, or in another mode, the argument alone decides.
void ParameterPanel::HideSpecialMappingParameters(bool hide)
{
    ZelHSlider* slider = c_ ? c_->effectSelect : nullptr;
    if (!slider)
        return;
    if (pagesMode_ == 1)
    {
        const bool editingCell = cell_ && !layer_;
        slider->Show(!editingCell && !hide);
    }
    else
        slider->Show(!hide);
}

// Drops ---------------------------------------------------------------------------------------

void ParameterPanel::HandleDrop(ZelRecieverDataObject& data)
{
    if (!list_)
        return;
    ApplicationHost& host = ApplicationHost::Get();
    const std::wstring& text = data.GetText();
    switch (data.GetTransferType())
    {
    case ZelTransferDataType_Path:
    {
        VisualLibrary* library = VisualLibrary::Instance();
        VisualSource* visual = library ? library->GetVisual(Path(text), true, false) : nullptr;
        if (!visual)
            return;
        // The path handed on is the one the library's visual reports and not the dropped text.
        const std::wstring path = visual->GetPath().GetPath();
        if (cell_)
            host.SetCellVisual(*cell_, path);
        else if (layer_)
            host.SetLayerVisual(*layer_, path);
        break;
    }
    case ZelTransferDataType_Effect:
        // The name is looked up first, so text that names no effect in the library leaves the
        // target as it was.
        if (!EffectLibrary::Instance()->FindByName(text.c_str()))
            return;
        if (cell_)
            host.SetCellEffect(*cell_, text);
        else if (layer_)
            host.SetLayerEffect(*layer_, text);
        break;
    case ZelTransferDataType_Transition:
        if (!TransitionLibrary::Instance()->FindByName(text.c_str()))
            return;
        if (cell_)
            host.SetCellTransition(*cell_, text);
        else if (layer_)
            host.SetLayerTransition(*layer_, text);
        break;
    case ZelTransferDataType_FileList:
    {
        // Of several dropped files the first is used and the rest are ignored.
        if (data.GetFileCount() == 0)
            return;
        VisualLibrary* library = VisualLibrary::Instance();
        VisualSource* visual =
            library ? library->GetVisual(Path(data.GetFileNames()[0].ToStdWstring()), true, false) : nullptr;
        // This route writes the visual variable directly instead of going through the host's set
        // calls, so it has to mark the change itself. Nothing happens if the target has no such
        // variable or the file gives no visual.
        if (WatchedVariable* v = var(kVisualId); visual && v)
        {
            v->SetPointer(visual);
            host.SetModified(true);
        }
        break;
    }
    default:
        break;
    }
}

// Gives the descendants of a window a drop target that reports to the same receiver. The window
// passed in gets none itself.
void ParameterPanel::setRecursiveDropTarget(wxWindow& window, ZelDropWindow* dropWindow)
{
    for (wxWindow* child : window.GetChildren())
    {
        // A child with a target of its own keeps it and its whole subtree is left out. This also
        // lets the walk be repeated without replacing anything.
        if (child->GetDropTarget())
            continue;
        // Each window owns and deletes its target, so each needs a separate object.
        child->SetDropTarget(new ZelCompositeDropTarget(dropWindow));
        setRecursiveDropTarget(*child, dropWindow);
    }
}

// Surfaces and the playback cursor ------------------------------------------------------------

void ParameterPanel::RefreshSurfaceOutputs()
{
    if (!c_ || !c_->outputChoice)
        return;
    wxChoice* choice = c_->outputChoice;
    choice->Clear();
    entryToRenderLayer_.clear();
    renderLayerToEntry_.clear();
    if (RenderLayerManagerService::Exists())
    {
        RenderLayerManagerService* service = RenderLayerManagerService::Instance();
        // Empty slots give no entry, so the numbers drift apart: with slots 0, 2 and 5 in use the
        // entries are 0, 1 and 2, and slot 5 maps to entry 2.
        for (int index = 0; index < RenderLayerManagerService::kSlotCount; ++index)
            if (RenderLayer* layer = service->GetSlot(index))
            {
                const unsigned entry = static_cast<unsigned>(choice->GetCount());
                choice->Append(wxString(layer->GetName()));
                entryToRenderLayer_[entry] = static_cast<unsigned>(index);
                renderLayerToEntry_[static_cast<unsigned>(index)] = entry;
            }
    }
    // Clearing the choice also lost its selection, which is set again from the variable.
    updateOutputSelectionChoice();
}

void ParameterPanel::updateOutputSelectionChoice()
{
    WatchedVariable* index = var(kOutputIndex);
    if (!index || (!cell_ && !layer_) || !c_->outputChoice)
        return;
    // The variable holds a slot number and the choice needs an entry number. A slot that is not
    // listed, including a negative one after the cast, clears the selection.
    auto found = renderLayerToEntry_.find(static_cast<unsigned>(index->GetInt()));
    c_->outputChoice->SetSelection(found == renderLayerToEntry_.end() ? wxNOT_FOUND
                                                                      : static_cast<int>(found->second));
}

// Moves the cursor of the loop editor to the movie's current position. On each early return the
// cursor stays where it was last drawn.
void ParameterPanel::UpdatePlaybackCursor()
{
    ++cursorUpdates_;
    if (!c_ || !c_->playback)
        return;
    // A cell has no player of its own; the position comes from the layer running it. If none runs
    // it, the shown layer is used, and a cell shown alone then has no position.
    Layer* layer = cell_ && LayerList::Exists() ? LayerList::Instance()->FindRunningLayer(*cell_) : nullptr;
    if (!layer)
        layer = layer_;
    VisualSource* source = layer ? layer->GetSource() : nullptr;
    // A source not yet initialised is passed over until a later call.
    if (!source || !source->IsInitialised())
        return;
    const int type = source->GetType();
    MoviePlayer* player = source->GetMoviePlayer();
    if ((type != 1 && type != 3) || !player)
        return;
    const double duration = player->GetDuration();
    // The cursor takes a fraction of the length: position 5 of duration 20 gives 0.25. Durations
    // of 0.4 or less are pinned to the start, which also keeps a zero duration out of the
    // division.
    c_->playback->SetCurrentFrame(duration > 0.4 ? static_cast<float>(player->GetPosition() / duration)
                                                 : 0.0f);
}

// Model notifications and master requests ------------------------------------------------------

void ParameterPanel::ObserverUpdate(Observable& observable, ObservableData* data)
{
    // Changes in either list refresh just the variable that changed. They are ignored while
    // updating_ is set, so that values the panel is itself moving do not start another update.
    if (!updating_ && data && (&observable == list_ || &observable == outputList_))
        if (auto* change = dynamic_cast<PropertyChangedEvent*>(data))
            update(false, change->GetVariable().GetID());
    if (MasterControl::Exists() && &observable == static_cast<Observable*>(MasterControl::Instance()))
        serveMasterRequests();
}

// Serves at most one request per notification, in the order of the tests below. The stepping
// requests are triggers that are set back to 0 once taken. The last two are levels, compared with
// the value seen before and left as they are.
void ParameterPanel::serveMasterRequests()
{
    MasterControl* master = MasterControl::Instance();
    // The handlers expect a toggle event, so a pressed one, with value 1, is made up for them.
    wxCommandEvent press(wxEVT_TOGGLEBUTTON);
    press.SetInt(1);
    const std::pair<int, void (ParameterPanel::*)(wxCommandEvent&)> requests[] = {
        {MakeFourCC("PRVI"), &ParameterPanel::onPrevVisual},
        {MakeFourCC("NEVI"), &ParameterPanel::onNextVisual},
        {MakeFourCC("NEEF"), &ParameterPanel::onNextEffect},
        {MakeFourCC("PREF"), &ParameterPanel::onPrevEffect}};
    for (const auto& [id, handler] : requests)
        if (ControlVariable* v = master->FindVariable(id); v && v->GetFloat() != 0.0f)
        {
            // Cleared before the handler runs, so that a notification raised by the handler does
            // not find the request still standing and serve it again.
            v->SetFloat(0.0f);
            (this->*handler)(press);
            return;
        }
    if (ControlVariable* v = master->FindVariable(MakeFourCC("NETR")); v && v->GetFloat() != 0.0f)
    {
        v->SetFloat(0.0f);
        DoNextTransition(1);
        return;
    }
    if (ControlVariable* v = master->FindVariable(MakeFourCC("PRTR")); v && v->GetFloat() != 0.0f)
    {
        v->SetFloat(0.0f);
        DoPrevTransition(1);
        return;
    }
    if (ControlVariable* v = master->FindVariable(MakeFourCC("SEEF"));
        v && v->GetFloat() != lastEffectSelection_)
    {
        // Remembered before anything is applied, and also when no cell is shown, so the same value
        // is not taken up later for another target.
        lastEffectSelection_ = v->GetFloat();
        EffectLibrary* effects = EffectLibrary::Instance();
        // The master value counts backwards through the library: with ten effects, 1 picks the
        // first and 0.25 gives trunc(7.5) = 7. A value of 0 picks none.
        const int index = PickFromMasterValue(lastEffectSelection_, effects->GetCount());
        ::Effect* effect = index >= 0 ? effects->FindByIndex(index) : nullptr;
        ApplicationHost& host = ApplicationHost::Get();
        if (cell_ && host.IsPropertyGroupActive(2))
        {
            // Picking none is a choice too: it removes the cell's effect instead of leaving the
            // old one. A layer without a cell is not affected by this request.
            if (effect)
                host.SetCellEffect(*cell_, effect->GetName());
            else
                host.ClearCellEffect(*cell_);
        }
        return;
    }
    if (ControlVariable* v = master->FindVariable(MakeFourCC("MIPR"));
        v && v->GetFloat() != lastMixingPreset_)
    {
        // Stored even if no preset results, so an unusable value is tried once and not at each
        // notification.
        lastMixingPreset_ = v->GetFloat();
        MixingPresetManager* presets = MixingPresetManager::Instance();
        const int index =
            PickFromMasterValue(lastMixingPreset_, static_cast<int>(presets->GetPresets().size()));
        // Unlike the effect selection, a value that picks nothing changes nothing here. A bound
        // list is needed because the preset is applied to the target shown.
        if (index >= 0 && list_)
            applyMixingPreset(index, false);
    }
}
