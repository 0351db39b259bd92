// The parameter panel built from its resource file in a real window: which pages it shows, what
// each control writes, stepping through the libraries, the popup menus, and how little a change
// of one variable redraws. The layer control strip follows the selected layer in mixer mode.
#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include <tinyxml.h>

#include "../UIBase/BrowserTestSupport.h"
#include "../UIBase/CellGuiTest.h"
#include "Effects/EffectLibrary.h"
#include "Framework/WatchedVariable.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Layer.h"
#include "Model/PresetManagers.h"
#include "Model/PropertyList.h"
#include "Model/TQOutput.h"
#include "Transitions/TransitionLibrary.h"
#include "UI/Panels/LXCrossFaderPanel.h"
#include "UI/Panels/ParameterPanel.h"
#include "UIBase/Widgets/LXCrossFaderTransition.h"
#include "UIBase/Widgets/LXCrossFaderTransitionEditPanel.h"
#include "UIBase/Channels/UIControlChannel.h"
#include "UIBase/Panels/LayerMappingPanel.h"
#include "UIBase/Widgets/RUDToggleButton.h"
#include "UIBase/Widgets/ZelHSlider.h"
#include "UIBase/Widgets/ZelStaticText.h"

using namespace ParameterPages;

namespace
{
bool LoadParameterResources()
{
    static const bool loaded = []
    {
        wxXmlResource::Get()->InitAllHandlers();
        return wxXmlResource::Get()->Load(MRV_SOURCE_DIR
                                          "/Products/LXv4/Sources/UI/Resources/parameters.xrc");
    }();
    return loaded;
}

// The model's host with the real effect and transition libraries.
class LibraryHost : public modeltest::TestHost
{
public:
    Effect* FindEffect(const std::wstring& name) override
    {
        return EffectLibrary::Instance()->FindByName(name.c_str());
    }
    Transition* FindTransition(const std::wstring& name) override
    {
        return TransitionLibrary::Instance()->FindByName(name.c_str());
    }
    std::wstring GetEffectName(const Effect* e) override { return e ? e->GetName() : L""; }
    std::wstring GetTransitionName(const Transition* t) override { return t ? t->GetName() : L""; }
    int GetEffectParameterCount(const Effect* e) override { return e ? e->GetParameterCount() : 0; }
    int GetTransitionParameterCount(const Transition* t) override { return t ? t->GetParameterCount() : 0; }
};

// A panel whose popups choose the entry the test names (0: dismissed) instead of waiting for the
// user.
class TestPanel : public ParameterPanel
{
public:
    using ParameterPanel::ParameterPanel;
    int choose = 0;
    int popups = 0;

protected:
    void showPopup(wxMenu& menu) override
    {
        ++popups;
        if (choose == 0)
            return;
        wxCommandEvent chosen(wxEVT_MENU, choose);
        chosen.SetEventObject(&menu);
        ProcessWindowEvent(chosen);
    }
};
} // namespace

class ParameterPanelGuiTest : public CellGuiTest
{
protected:
    void SetUp() override
    {
        CellGuiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Toolkit messages (a skin the test does not draw) go to the output, not to a dialog.
        delete wxLog::SetActiveTarget(new wxLogStderr());
        ASSERT_TRUE(LoadParameterResources());
        ModelHost::Install(new LibraryHost);
        for (const wchar_t* name : {L"Invert", L"Mirror", L"Contrast"})
            EffectLibrary::Instance()->Add(*new QuietFx(name), L"Color");
        TransitionLibrary::Instance()->Add(*new QuietTransition(L"Fade"), L"Fade");
        frame_->SetSize(wxSize(700, 520));
        panel_ = new TestPanel(frame_, nullptr, wxID_ANY, wxDefaultPosition, wxSize(600, 480), 0);
        Pump();
        cell_ = &matrix_->GetBank(0)->GetCell(0);
    }
    void TearDown() override
    {
        DestroyFrame();
        panel_ = nullptr;
        T_Singleton<EffectLibrary>::Reset();
        T_Singleton<TransitionLibrary>::Reset();
        T_Singleton<PositionPresetManager>::Reset();
        T_Singleton<MixingPresetManager>::Reset();
        CellGuiTest::TearDown();
    }
    wxWindow* control(const char* id) const { return frame_->FindWindow(wxXmlResource::GetXRCID(id)); }
    // The user moves a value control to v: its channel holds v and it announces a scroll.
    void move(const char* id, float v)
    {
        wxWindow* window = control(id);
        ASSERT_NE(window, nullptr) << id;
        dynamic_cast<UIControlChannel*>(window)->SetValue(v, false);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, window->GetId());
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    void press(const char* id, int state, wxEventType type = wxEVT_TOGGLEBUTTON)
    {
        wxWindow* window = control(id);
        ASSERT_NE(window, nullptr) << id;
        wxCommandEvent event(type, window->GetId());
        event.SetInt(state);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    static std::wstring EffectOf(LXv4::Cell& cell)
    {
        return cell.GetEffect() ? cell.GetEffect()->GetName() : L"";
    }

    TestPanel* panel_ = nullptr;
    LXv4::Cell* cell_ = nullptr;
};

TEST(ParameterPages, PagesByViewModeAndOutputMode)
{
    auto titles = [](View view, int pagesMode, int outputMode, int mode)
    {
        std::vector<std::wstring> t;
        for (const ShownPage& page : PagesFor(view, pagesMode, outputMode, mode))
            t.push_back(page.title);
        return t;
    };
    using T = std::vector<std::wstring>;
    const struct
    {
        View view;
        int pagesMode, outputMode, mode;
        T expected;
    } cases[] = {
        {ViewCellOrLayer, 0, 0, 0, T{L"Visual", L"Effect", L"Transition", L"Mixing", L"Position/Size"}},
        {ViewCellOrLayer, 0, 1, 0,
         T{L"Visual", L"Effect", L"Transition", L"Mixing", L"Position/Size", L"Output"}},
        {ViewCellOrLayer, 1, 0, 1, T{L"Visual", L"Effect", L"Mixing", L"Position/Size"}},
        {ViewCellOrLayer, 1, 1, 1, T{L"Visual", L"Effect", L"Mixing", L"Position/Size"}},
        {ViewLayerOutput, 1, 0, 1, T{L"Transition"}},
        {ViewLayerOutput, 1, 1, 1, T{L"Transition", L"Output"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(c.view, c.pagesMode, c.outputMode, c.mode), c.expected)
            << "view " << c.view << " pages mode " << c.pagesMode << " output mode " << c.outputMode;
    // The cross-transition page of the output view is the page "ID_PANEL_CROSS_TRANSITION".
    EXPECT_STREQ(PageResource(PagesFor(ViewLayerOutput, 1, 0, 1)[0].page), "ID_PANEL_CROSS_TRANSITION");
}

TEST(ParameterPages, MenusItemsPathsAndPicks)
{
    // The copy-mode menu: 16 entries, two lines that choose nothing, identifier = mode + 1.
    const auto& menu = CopyModeMenu();
    ASSERT_EQ(menu.size(), 16u);
    EXPECT_EQ(std::count_if(menu.begin(), menu.end(), [](const CopyModeEntry& e) { return e.id == 99; }), 2);
    EXPECT_STREQ(CopyModeLabel(3), L"Addition");
    EXPECT_STREQ(CopyModeLabel(13), L"Max Luminosity");
    // Radio values in the order they are added.
    std::vector<int> play;
    for (const RadioItem& item : PlaybackModeItems())
        play.push_back(item.value);
    EXPECT_EQ(play, (std::vector<int>{0, 2, 1, 3, 4, 5, 6, 7, 8, 10, 9}));
    EXPECT_EQ(PriorityItems()[0].value, 1);
    EXPECT_EQ(MaskEditorMode(0), 4);
    EXPECT_EQ(MaskEditorMode(2), 0);
    EXPECT_EQ(MaskEditorMode(7), -1);
    EXPECT_EQ(LayerBasePath(0, false), L"/layer/8");
    EXPECT_EQ(LayerBasePath(5, true), L"/layer/selected");
    EXPECT_EQ(LayerOutputBasePath(0, false), L"/layeroutput/8");
    // Master values pick trunc((1 - v) * n): 1 the first, 0 none.
    EXPECT_EQ(PickFromMasterValue(1.0f, 3), 0);
    EXPECT_EQ(PickFromMasterValue(0.5f, 3), 1);
    EXPECT_EQ(PickFromMasterValue(0.0f, 3), -1);
    EXPECT_EQ(FadeTimeText(0.25f), L"2.50 seconds");
}

TEST_F(ParameterPanelGuiTest, EveryLookedUpControlExistsInTheResourcesWithItsClass)
{
    std::wstring logged;
    for (const std::wstring& line : trace_->lines)
        logged += line + L"\n";
    ASSERT_TRUE(panel_->IsReady()) << wxString(logged).ToStdString();
    // The resource files themselves: each id the code looks up has an element whose class (or
    // subclass) is, or derives from, the class the code asks for.
    std::map<std::string, std::string> declared;
    for (const char* file : {"parameters.xrc", "lx4.xrc"})
    {
        TiXmlDocument document(
            (std::string(MRV_SOURCE_DIR) + "/Products/LXv4/Sources/UI/Resources/" + file).c_str());
        ASSERT_TRUE(document.LoadFile()) << file;
        std::function<void(const TiXmlElement&)> walk = [&](const TiXmlElement& e)
        {
            if (const char* name = e.Attribute("name"))
                declared[name] = e.Attribute("subclass") ? e.Attribute("subclass") : e.Attribute("class");
            for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
                walk(*c);
        };
        walk(*document.RootElement());
    }
    auto lookups = panel_->GetResourceLookups();
    for (const auto& control : LayerMappingPanel::ResourceControls())
        lookups.push_back(control);
    EXPECT_GT(lookups.size(), 120u);
    for (const auto& [id, cls] : lookups)
    {
        ASSERT_TRUE(declared.count(id)) << id << " is missing";
        const wxClassInfo* have = wxClassInfo::FindClass(declared[id]);
        const wxClassInfo* want = wxClassInfo::FindClass(cls);
        ASSERT_TRUE(have && want) << id << ": " << declared[id] << " / " << cls;
        EXPECT_TRUE(have->IsKindOf(want)) << id << " is a " << declared[id] << ", the code asks for " << cls;
    }
}

TEST_F(ParameterPanelGuiTest, PagesFollowTheTargetTheModeAndTheOutputPreference)
{
    using T = std::vector<std::wstring>;
    host_->mode = 0;
    Preferences::Instance()->GetParams(); // the default: the program's own outputs
    panel_->SetCell(*cell_);
    EXPECT_EQ(panel_->GetPageTitles(), (T{L"Visual", L"Effect", L"Transition", L"Mixing", L"Position/Size"}));
    PreferenceParams params = Preferences::Instance()->GetParams();
    params.displayOutputMode = 1;
    Preferences::Instance()->SetParams(params);
    panel_->UpdateNotebookTabs();
    EXPECT_EQ(panel_->GetPageTitles(),
              (T{L"Visual", L"Effect", L"Transition", L"Mixing", L"Position/Size", L"Output"}));
    // The user's tab arrangement of this view comes back after another view was shown.
    panel_->SetSelection(2);
    host_->mode = 1;
    panel_->OnModeChanged();
    EXPECT_EQ(panel_->GetPageTitles(), (T{L"Visual", L"Effect", L"Mixing", L"Position/Size"}));
    Layer& top = LayerList::Instance()->GetLayer(0);
    panel_->SetOutput(top);
    EXPECT_EQ(panel_->GetView(), 1);
    EXPECT_EQ(panel_->GetPageTitles(), (T{L"Transition", L"Output"}));
    EXPECT_EQ(panel_->GetOutputList(), &top.GetTQOutput().GetPropertyList());
    panel_->SetCell(*cell_);
    EXPECT_EQ(panel_->GetPageTitles(), (T{L"Visual", L"Effect", L"Mixing", L"Position/Size"}));
    panel_->SetSelection(3);
    panel_->SetOutput(top);
    panel_->SetCell(*cell_);
    EXPECT_EQ(panel_->GetSelection(), 3) << "the cell view's own arrangement";
}

TEST_F(ParameterPanelGuiTest, EachValueControlWritesItsVariableAndMarksTheProjectModified)
{
    host_->mode = 0;
    panel_->SetCell(*cell_);
    for (const ValueControl& c : ValueControls())
    {
        const wxString name(c.resource);
        if (name.Contains("MODE"))
            continue; // the rotation modes are buttons, below
        host_->SetModified(false);
        const float v = name.Contains("FADETIME") ? 0.25f : 0.8125f;
        move(c.resource, v);
        EXPECT_FLOAT_EQ(Var(*cell_, c.variable), v) << c.resource << " -> " << c.handler;
        EXPECT_TRUE(host_->IsModified()) << c.resource;
    }
    EXPECT_EQ(dynamic_cast<ZelStaticText*>(control("ID_FADETIME_LABEL"))->GetLabel(), wxS("2.50 seconds"));
    // The speed slider at its right end: 1.0, shown as 4.00.
    move("ID_PARAM_SPEED", 1.0f);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("MSPD")), 1.0f);
    EXPECT_EQ(dynamic_cast<ZelHSlider*>(control("ID_PARAM_SPEED"))->ToolTipText(1.0f), L"4.00");
    // Buttons and radio groups give their integer.
    press("ID_PARAM_ROTATIONYMODE", 1);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("RTMY")), 1.0f);
    press("ID_PARAM_ROTATIONYMODE", 0);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("RTMY")), 0.0f);
    press("ID_PARAM_PRIORITY", 2, wxEVT_RADIOBUTTON);
    EXPECT_EQ(cell_->FindVariable(MakeFourCC("PRTY"))->GetInt(), 2);
    press("ID_PARAM_MASK_MODE", 3, wxEVT_RADIOBUTTON);
    EXPECT_EQ(PropertyList::FloatToMaskingMode(Var(*cell_, MakeFourCC("MSKT"))), 3);
    // The thumbnail is taken at the loop start on the release only.
    cell_->FindVariable(MakeFourCC("MLPS"))->SetFloat(0.3f);
    const float before = Var(*cell_, MakeFourCC("MLAS"));
    press("ID_PARAM_CREATETHUMB", 1);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("MLAS")), before);
    press("ID_PARAM_CREATETHUMB", 0);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("MLAS")), 0.3f);

    // A layer output's transition sliders write its OTP variables, not the layer's.
    host_->mode = 1;
    panel_->OnModeChanged();
    Layer& top = LayerList::Instance()->GetLayer(0);
    panel_->SetOutput(top);
    move("ID_PARAM_TXPARAM2", 0.75f);
    EXPECT_FLOAT_EQ(top.GetTQOutput().FindVariable(MakeFourCC("OTP2"))->GetFloat(), 0.75f);
    EXPECT_FLOAT_EQ(top.FindVariable(MakeFourCC("TXP2"))->GetFloat(), 0.5f);

    // Nothing shown: nothing written, nothing modified.
    panel_->Reset();
    host_->SetModified(false);
    move("ID_PARAM_SPEED", 0.1f);
    EXPECT_FALSE(host_->IsModified());
}

TEST_F(ParameterPanelGuiTest, SteppingCyclesTheCellsEffectAndMirrorsTheButtonIntoTheLayersNode)
{
    host_->mode = 0;
    panel_->SetCell(*cell_);
    const std::vector<std::wstring> expected = {L"Invert", L"Mirror", L"Contrast", L"", L"Invert"};
    for (const std::wstring& name : expected)
    {
        press("ID_PARAM_EFFECT_NEXT", 1);
        press("ID_PARAM_EFFECT_NEXT", 0); // the release changes nothing
        EXPECT_EQ(EffectOf(*cell_), name);
    }
    press("ID_PARAM_EFFECT_PREV", 1);
    EXPECT_EQ(EffectOf(*cell_), L"");

    // With a layer shown the button is mirrored into the layer's node of the control tree.
    Layer& top = LayerList::Instance()->GetLayer(0);
    panel_->SetLayer(top);
    AssignableControlNode* node = ControlRoom::Instance()->GetControlNode(L"/layer/8/NEXTEFFECT");
    ASSERT_NE(node, nullptr);
    press("ID_PARAM_EFFECT_NEXT", 1);
    EXPECT_FLOAT_EQ(node->GetValue(), 1.0f);
    press("ID_PARAM_EFFECT_NEXT", 0);
    EXPECT_FLOAT_EQ(node->GetValue(), 0.0f);
    Project::Instance()->SetMappingOnSelectedLayer(true);
    press("ID_PARAM_EFFECT_NEXT", 1);
    EXPECT_FLOAT_EQ(ControlRoom::Instance()->GetControlNode(L"/layer/selected/NEXTEFFECT")->GetValue(), 1.0f);
    Project::Instance()->SetMappingOnSelectedLayer(false);

    // Transitions step the same way, without a group condition.
    panel_->SetCell(*cell_);
    press("ID_PARAM_TRANSITION_NEXT", 1);
    ASSERT_NE(cell_->GetTransition(), nullptr);
    EXPECT_STREQ(cell_->GetTransition()->GetName(), L"Fade");
}

// The neighbours' names sit side by side: each keeps to its box, a name longer than the box cut
// there with "...", and leaves the other its own room.
TEST_F(ParameterPanelGuiTest, NeighbourNamesKeepToTheirOwnBoxes)
{
    host_->mode = 0;
    const wchar_t* longName = L"Shader Crossfade Through A Long Name";
    TransitionLibrary::Instance()->Add(*new QuietTransition(longName), L"Shader");
    TransitionLibrary::Instance()->Add(*new QuietTransition(L"Linear Fade"), L"Fade");
    for (const char* id : {"ID_PARAM_EFFECT_NEXT", "ID_PARAM_EFFECT_NEXT", "ID_PARAM_TRANSITION_NEXT",
                           "ID_PARAM_TRANSITION_NEXT", "ID_PARAM_TRANSITION_NEXT"})
    {
        panel_->SetCell(*cell_);
        press(id, 1);
        press(id, 0);
    }
    ASSERT_NE(cell_->GetTransition(), nullptr);
    ASSERT_STREQ(cell_->GetTransition()->GetName(), L"Linear Fade");
    panel_->SetCell(*cell_);
    Pump();
    const struct
    {
        const char *previous, *next;
    } pairs[] = {{"ID_PREV_TRANSITIONNAME", "ID_NEXT_TRANSITIONNAME"},
                 {"ID_PREV_EFFECT_NAME", "ID_NEXT_EFFECT_NAME"}};
    for (const auto& pair : pairs)
    {
        auto* previous = dynamic_cast<ZelStaticText*>(control(pair.previous));
        auto* next = dynamic_cast<ZelStaticText*>(control(pair.next));
        ASSERT_TRUE(previous && next) << pair.previous;
        EXPECT_FALSE(previous->GetRect().Intersects(next->GetRect()))
            << pair.previous << " " << previous->GetRect().x << "+" << previous->GetRect().width
            << " against " << next->GetRect().x;
        for (ZelStaticText* text : {previous, next})
        {
            wxClientDC dc(text);
            const wxString shown = text->ShownLabel(dc);
            EXPECT_LE(dc.GetTextExtent(shown).x, text->GetSize().x) << shown;
            EXPECT_LE(dc.GetTextExtent(shown).y, text->GetSize().y)
                << shown << ": the line fits the box's height";
            if (dc.GetTextExtent(text->GetLabel()).x > text->GetSize().x)
                EXPECT_TRUE(shown.EndsWith(wxS("..."))) << shown;
            else
                EXPECT_EQ(shown, text->GetLabel());
        }
    }
    auto* previous = dynamic_cast<ZelStaticText*>(control("ID_PREV_TRANSITIONNAME"));
    EXPECT_EQ(previous->GetLabel(), wxString(longName)) << "the whole name is kept";
    wxClientDC dc(previous);
    const wxString shown = previous->ShownLabel(dc);
    EXPECT_TRUE(shown.StartsWith(wxS("Shader")) && shown.EndsWith(wxS("..."))) << shown;
}

TEST_F(ParameterPanelGuiTest, PopupMenusApplyTheChosenEntryOnly)
{
    host_->mode = 0;
    TiXmlDocument presets;
    presets.Parse("<Presets><PositionPresets>"
                  "<PositionPreset name=\"Full\"/>"
                  "<PositionPreset name=\"Corner\" posX=\"0.25\" posY=\"0.75\" posZ=\"0.4\" sizeX=\"0.5\" "
                  "sizeY=\"0.5\"/>"
                  "</PositionPresets><MixingPresets>"
                  "<MixingPreset name=\"Add\" copyMode=\"3\" maskingMode=\"2\" red=\"0.5\"/>"
                  "</MixingPresets></Presets>");
    ASSERT_TRUE(PositionPresetManager::Instance()->Add(*presets.RootElement()));
    ASSERT_TRUE(MixingPresetManager::Instance()->Add(*presets.RootElement()));
    panel_->SetCell(*cell_);
    const int copy = MakeFourCC("CPMD");
    const float replace = Var(*cell_, copy);
    auto* copyButton = dynamic_cast<RUDLabelToggleButton*>(control("ID_PARAM_COPY_MODE"));
    EXPECT_EQ(copyButton->GetLabelText(), wxS("Replace"));
    EXPECT_EQ(panel_->GetCopyModeMenu().GetMenuItemCount(), 16u);

    // A line of the copy-mode menu, then a dismissed menu: nothing changes.
    panel_->choose = 99;
    press("ID_PARAM_COPY_MODE", 1);
    panel_->choose = 0;
    press("ID_PARAM_COPY_MODE", 1);
    EXPECT_FLOAT_EQ(Var(*cell_, copy), replace);
    press("ID_PARAM_COPY_MODE", 0); // the button switched off is no request
    EXPECT_EQ(panel_->popups, 2);
    // A position preset after the dismissed menu changes the placement only.
    cell_->FindVariable(MakeFourCC("ROTX"))->SetFloat(0.9f);
    cell_->FindVariable(MakeFourCC("RTMZ"))->SetFloat(1.0f);
    panel_->choose = 2;
    press("ID_POSITION_PRESET", 1);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("POSX")), 0.25f);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("POSY")), 0.75f);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("POSZ")), 0.4f);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("SIZX")), 0.5f);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("ROTX")), 0.5f);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("RTMZ")), 0.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<ZelHSlider*>(control("ID_PARAM_POSITIONX"))->GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(Var(*cell_, copy), replace);
    // "Addition" from the copy-mode menu, and the mixing preset's modes and colours.
    panel_->choose = 4;
    press("ID_PARAM_COPY_MODE", 1);
    EXPECT_EQ(PropertyList::FloatToCopyMode(Var(*cell_, copy)), 3);
    EXPECT_EQ(copyButton->GetLabelText(), wxS("Addition"));
    press("ID_PARAM_COPY_MODE", 1);
    panel_->choose = 0;
    press("ID_PARAM_COPY_MODE", 1);
    cell_->FindVariable(copy)->SetFloat(replace);
    panel_->choose = 1;
    press("ID_MIXING_PRESET", 1);
    EXPECT_EQ(PropertyList::FloatToCopyMode(Var(*cell_, copy)), 3);
    EXPECT_EQ(PropertyList::FloatToMaskingMode(Var(*cell_, MakeFourCC("MSKT"))), 2);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("RED_")), 0.5f);
    EXPECT_FLOAT_EQ(Var(*cell_, MakeFourCC("MSKW")), 0.2f);
}

TEST_F(ParameterPanelGuiTest, ARefreshRedrawsOnlyWhatDependsOnTheChangedVariable)
{
    host_->mode = 0;
    panel_->SetCell(*cell_);
    const ParameterPanel::RefreshCounts before = panel_->GetRefreshCounts();
    cell_->FindVariable(MakeFourCC("FXP2"))->SetFloat(0.3f);
    ParameterPanel::RefreshCounts after = panel_->GetRefreshCounts();
    EXPECT_EQ(after.partial, before.partial + 1);
    EXPECT_EQ(after.full, before.full);
    EXPECT_EQ(after.effect, before.effect + 1);
    EXPECT_EQ(after.visual, before.visual);
    EXPECT_EQ(after.snapshot, before.snapshot);
    EXPECT_EQ(after.position, before.position);
    EXPECT_EQ(after.movie, before.movie);
    EXPECT_EQ(after.layout, before.layout);
    EXPECT_FLOAT_EQ(dynamic_cast<ZelHSlider*>(control("ID_PARAM_FXPARAM2"))->GetValue(), 0.3f);
    // The panel's own write does not come back as a refresh.
    move("ID_PARAM_POSITIONX", 0.6f);
    EXPECT_EQ(panel_->GetRefreshCounts().partial, after.partial);
    // A variable of another list is not the panel's business.
    matrix_->GetBank(0)->GetCell(1).FindVariable(MakeFourCC("FXP2"))->SetFloat(0.9f);
    EXPECT_EQ(panel_->GetRefreshCounts().partial, after.partial);
    // With no target a full refresh writes nothing.
    panel_->Reset();
    host_->SetModified(false);
    panel_->UpdateAll();
    EXPECT_FALSE(host_->IsModified());
    // Showing a cell whose choices are stored off their exact values leaves them as they are.
    LXv4::Cell& other = matrix_->GetBank(0)->GetCell(2);
    for (int choice : {MakeFourCC("CPMD"), MakeFourCC("MSKT"), MakeFourCC("MLPM"), MakeFourCC("SHAP")})
        other.FindVariable(choice)->SetFloat(0.01f);
    host_->SetModified(false);
    panel_->SetCell(other);
    EXPECT_FALSE(host_->IsModified());
    for (int choice : {MakeFourCC("CPMD"), MakeFourCC("MSKT"), MakeFourCC("MLPM"), MakeFourCC("SHAP")})
        EXPECT_FLOAT_EQ(other.FindVariable(choice)->GetFloat(), 0.01f) << choice;
}

TEST_F(ParameterPanelGuiTest, LayerStripFollowsTheSelectedLayerInMixerModeOnly)
{
    auto* strip = new LayerMappingPanel();
    strip->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 30));
    auto* slider = new ZelHSlider();
    slider->Create(strip, wxXmlResource::GetXRCID("ID_SELECTED_LAYER"));
    for (const auto& [id, cls] : LayerMappingPanel::ResourceControls())
        if (cls == "RUDToggleButton")
            (new RUDToggleButton())->Create(strip, wxXmlResource::GetXRCID(id.c_str()));
    strip->Init();
    ASSERT_NE(strip->GetSelectNode(), nullptr);
    EXPECT_EQ(dynamic_cast<AssignableWidget*>(control("ID_LAYER_NEXT"))->GetMappingTarget().GetControlPath(),
              L"/layer/NEXT");
    EXPECT_TRUE(dynamic_cast<RUDToggleButton*>(control("ID_KILL_CURRENT_LAYER"))->GetToggleValue());
    LayerDispatcher* dispatcher = LayerDispatcher::Instance();
    // Moving the slider drives the node.
    slider->SetValue(0.5f, false);
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, slider->GetId());
    scroll.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_FLOAT_EQ(strip->GetSelectNode()->GetValue(), 0.5f);
    // The control tree's tick tells the node's observers.
    auto tick = [strip]
    {
        strip->GetSelectNode()->SetChanged();
        strip->GetSelectNode()->NotifyObservers(nullptr);
    };
    // In live mode the slider stays; in mixer mode it shows the selected layer.
    host_->mode = 0;
    dispatcher->SetSelectedLayer(&LayerList::Instance()->GetLayer(7));
    slider->SetValue(0.5f, false);
    tick();
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    host_->mode = 1;
    tick();
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
    dispatcher->SetSelectedLayer(&LayerList::Instance()->GetLayer(0));
    tick();
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
}

// A layer output's cross-transition page: the crossfader panel works over the shown output through
// the parameter panel, and the panel's refresh reaches it and the transition editor inside it.
TEST_F(ParameterPanelGuiTest, TheCrossTransitionPageDrivesTheShownOutput)
{
    host_->mode = 1;
    panel_->OnModeChanged();
    Layer& top = LayerList::Instance()->GetLayer(0);
    TQOutput& output = top.GetTQOutput();
    panel_->SetOutput(top);
    auto* crossfader = dynamic_cast<LXCrossFaderPanel*>(control("ID_CROSSFADERPANEL"));
    ASSERT_NE(crossfader, nullptr);
    EXPECT_EQ(crossfader->GetLayer(), &top);
    ASSERT_TRUE(crossfader->GetFullA() && crossfader->GetPresets() && crossfader->GetEditor());

    // Full A held down, then let go.
    host_->SetModified(false);
    SendMouse(*crossfader->GetFullA(), wxEVT_LEFT_DOWN, 3, 3);
    EXPECT_FLOAT_EQ(output.FindVariable(MakeFourCC("OFUA"))->GetFloat(), 1.0f);
    SendMouse(*crossfader->GetFullA(), wxEVT_LEFT_UP, 3, 3);
    EXPECT_FLOAT_EQ(output.FindVariable(MakeFourCC("OFUA"))->GetFloat(), 0.0f);
    EXPECT_TRUE(host_->IsModified());
    move("ID_CROSSFADER_FADETIME", 0.25f);
    EXPECT_FLOAT_EQ(output.FindVariable(MakeFourCC("OFAT"))->GetFloat(), 0.25f);
    EXPECT_EQ(crossfader->GetFadeTimeLabel()->GetLabel(), wxS("2.50 sec."));

    // A preset click selects its slot; the refresh makes it the edited one and the editor names
    // the slot's transition.
    output.SetCrossFaderTransition(3, TransitionLibrary::Instance()->FindByName(L"Fade"));
    SendMouse(*crossfader->GetPresets()->GetButton(3), wxEVT_LEFT_DOWN, 3, 3);
    SendMouse(*crossfader->GetPresets()->GetButton(3), wxEVT_LEFT_UP, 3, 3);
    Pump();
    EXPECT_EQ(output.GetCrossFaderTransSelection(), 3);
    EXPECT_EQ(output.GetCrossFaderTransEditSelection(), 3);
    panel_->UpdateAll();
    EXPECT_EQ(crossfader->GetPresets()->GetButton(3)->GetShownState(), 2);
    EXPECT_EQ(crossfader->GetEditor()->GetNameLabel()->GetLabel(), wxS("Fade"));

    // Changed elsewhere (a controller), shown by the refresh.
    output.FindVariable(MakeFourCC("OFAT"))->SetFloat(0.5f);
    Pump();
    panel_->UpdateAll();
    EXPECT_EQ(crossfader->GetFadeTimeLabel()->GetLabel(), wxS("5.00 sec."));
}
