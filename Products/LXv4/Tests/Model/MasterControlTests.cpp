/*
 * Drives the master section and the layer outputs through their variables and checks the control
 * tree, the selectors, the crossfades and the saved XML. The fixture puts a hand-moved clock under
 * the TimeService, creates the layers and then initialises MasterControl. Tests set variables by
 * identifier and read the result from the faders, the transition slots or the printed elements.
 * Fades advance only when Frame moves the clock and runs the crossfader idle step, so their
 * intermediate values can be worked out exactly. Master, layers and control tree are singletons
 * that are dropped after each test.
 */
#include "ModelTestSupport.h"

#include "Model/Persistency/ProjectFile.h"
#include "Model/Persistency/XmlFile.h"
#include "Framework/TimeService.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/FourCC.h"
#include "Model/TQOutput.h"
#include "System/SysTime.h"

using namespace modeltest;

namespace
{
// The program clock, moved by hand.
class FakeSysTime : public SysTime
{
public:
    int GetMilliSecs() override { return ms; }
    // Time stands still until a test calls Frame, so a slow machine can't change a fade's result.
    int ms = 1000;
};

ControlNode* Node(const std::wstring& path)
{
    return T_Singleton<ControlRoom>::Instance()->GetRoot().FindChild(path, false);
}

// Keeps the order of the children, which the skeleton test compares from both ends.
std::vector<std::wstring> ChildNames(ControlNode& node)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < node.GetChildCount(); ++i)
        names.push_back(node.GetChild(i)->GetName());
    return names;
}
} // namespace

class MasterControlTest : public ModelTest
{
protected:
    // The base class comes first because it installs the host, the trace and the aliases. The fake
    // clock must be in place before the TimeService is reset, so that the next instance starts
    // from it. LayerList::Instance() is called just to create the layers before Init.
    void SetUp() override
    {
        ModelTest::SetUp();
        clock_ = new FakeSysTime;
        SysTime::Install(clock_);
        T_Singleton<TimeService>::Reset();
        T_Singleton<LayerList>::Instance();
        master().Init();
    }
    // The base TearDown resets the model while the fake clock is still installed; the TimeService
    // follows, and the clock it reads from goes last.
    void TearDown() override
    {
        ModelTest::TearDown();
        T_Singleton<TimeService>::Reset();
        SysTime::Uninstall();
    }
    static MasterControl& master() { return *T_Singleton<MasterControl>::Instance(); }
    // Looks up by identifier rather than by node name, because names can repeat: two variables are
    // called PREVIEWCELL.
    static ControlVariable& var(const char* id)
    {
        ControlVariable* v = master().FindVariable(FourCCFromString(Wide(id)));
        EXPECT_NE(v, nullptr) << id;
        return *v;
    }
    // The argument counts layers from 0, while the nodes count from 1 in the opposite direction:
    // index 0 is /layeroutput/8 and index 7 is /layeroutput/1.
    static TQOutput& output(int layer)
    {
        return T_Singleton<LayerList>::Instance()->GetLayer(layer).GetTQOutput();
    }
    // One engine frame after ms milliseconds.
    void Frame(int ms)
    {
        // The clock moves before the idle step, so the step already sees the elapsed time.
        clock_->ms += ms;
        master().CrossfaderIdle();
    }
    FakeSysTime* clock_ = nullptr;
};

TEST_F(MasterControlTest, ControlTreeSkeletonHasTheFixedNamesTitlesAndOrder)
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* title;
        std::vector<std::wstring> firstChildren; // the first children, in order
        std::vector<std::wstring> lastChildren;  // the last children, in order
        // A count of -1 leaves the number of children unchecked. The others add up from the parts:
        // /layer has three commands, eight layers and "selected", which makes 12, and /matrixbank
        // has four commands and 32 banks, which makes 36.
        int childCount;
    } cases[] = {
        {L"/control",
         L"Master",
         {L"MASK", L"KEYSTONEX1", L"KEYSTONEY1"},
         {L"TXCROSSPARAM3", L"TXCROSSPARAM4"},
         45},
        {L"/layer", L"Layers", {L"SELECT", L"PREVIOUS", L"NEXT", L"1"}, {L"7", L"8", L"selected"}, 12},
        {L"/layer/3", L"Layer 3", {}, {L"MIXINGPRESET", L"DECKA", L"DECKB"}, -1},
        {L"/layer/selected", L"Selected Layer", {}, {L"DECKA", L"DECKB", L"PLAYSTOP", L"KILL"}, -1},
        {L"/layeroutput", L"Tessaplanar Output", {L"SELECT", L"1"}, {L"8", L"selected"}, 10},
        {L"/layeroutput/1",
         L"Output 1",
         {L"CROSSTRANSSEL", L"CROSSTRANSEDITSEL", L"TXPARAM1"},
         {L"SELECT", L"PREVSURFACE", L"NEXTSURFACE", L"NEXTCROSSTRANSITION", L"PREVCROSSTRANSITION"},
         26},
        {L"/layeroutput/selected",
         L"Selected Output",
         {L"CROSSTRANSSEL"},
         {L"PREVSURFACE", L"NEXTSURFACE", L"NEXTCROSSTRANSITION", L"PREVCROSSTRANSITION"},
         25},
        {L"/matrixbank",
         L"Matrix Bank Set",
         {L"SELECT", L"PREVIOUS", L"NEXT", L"PREVIEWCELL", L"1"},
         {L"32"},
         36},
        {L"/matrixbank/17", L"Matrix Bank 17", {L"SELECT"}, {}, 1},
        {L"/keyboardbank",
         L"Keyboard Bank Set",
         {L"SELECT", L"PREVIOUS", L"NEXT", L"PREVIEWCELL", L"1"},
         {L"32"},
         36},
        {L"/keyboardbank/32", L"Keyboard Bank 32", {L"SELECT"}, {}, 1},
    };
    for (const Case& c : cases)
    {
        ControlNode* node = Node(c.path);
        ASSERT_NE(node, nullptr) << Narrow(c.path);
        EXPECT_EQ(node->GetTitle(), c.title) << Narrow(c.path);
        std::vector<std::wstring> names = ChildNames(*node);
        if (c.childCount >= 0)
        {
            EXPECT_EQ(static_cast<int>(names.size()), c.childCount) << Narrow(c.path);
        }
        // Guards the unsigned subtraction below from wrapping and keeps the two name lists from
        // overlapping. For /layer the last three names are compared at 12 - 3 = 9, 10 and 11.
        ASSERT_GE(names.size(), c.firstChildren.size() + c.lastChildren.size());
        for (std::size_t i = 0; i < c.firstChildren.size(); ++i)
            EXPECT_EQ(names[i], c.firstChildren[i]) << Narrow(c.path) << " child " << i;
        for (std::size_t i = 0; i < c.lastChildren.size(); ++i)
            EXPECT_EQ(names[names.size() - c.lastChildren.size() + i], c.lastChildren[i])
                << Narrow(c.path) << " last child " << i;
    }

    // Titles and defaults of leaves: labels, untitled command leaves, variable defaults.
    struct Leaf
    {
        const wchar_t* path;
        const wchar_t* title;
        // A leaf without a label shows its own name as title, as KILL under /layer/8 does, while
        // the same kind of command under "selected" can have a readable one.
        float defaultValue;
    } leaves[] = {
        {L"/control/BLACKOUT", L"Blackout", 0.0f},
        {L"/control/BRIGHTNESS", L"Brightness", 0.5f},
        {L"/control/PREVIEWDECK", L"Preview Deck", 1.0f},
        {L"/control/CROSSTRANSSEL", L"Cross Fader Selected Transtion", 0.0f},
        {L"/layer/8/KILL", L"KILL", 0.0f},
        {L"/layer/selected/PLAYSTOP", L"Pause/Restart", 0.0f},
        {L"/layeroutput/2/CROSSFADER", L"Cross Fader", 0.5f},
        {L"/layeroutput/2/CROSSFADERTIME", L"Cross Fader Time", 0.1f},
        {L"/layeroutput/4/PREVSURFACE", L"PREVSURFACE", 0.0f},
        {L"/layeroutput/selected/NEXTSURFACE", L"Next Surface", 0.0f},
        {L"/matrixbank/PREVIEWCELL", L"Preview Cell", 0.0f},
    };
    for (const Leaf& l : leaves)
    {
        // The cast gives null both for a missing node and for one of another class, so a single
        // assertion covers both.
        auto* node = dynamic_cast<AssignableControlNode*>(Node(l.path));
        ASSERT_NE(node, nullptr) << Narrow(l.path);
        EXPECT_EQ(node->GetTitle(), l.title) << Narrow(l.path);
        EXPECT_FLOAT_EQ(node->GetDefaultValue(), l.defaultValue) << Narrow(l.path);
    }

    // The master variables follow their nodes; the second PREVIEWCELL is found by id only.
    auto* blackout = dynamic_cast<AssignableControlNode*>(Node(L"/control/BLACKOUT"));
    // The value goes in through the node and is read back through the variable, which shows that
    // the two are connected.
    blackout->SetValue(1.0f, true);
    blackout->Trigger();
    EXPECT_FLOAT_EQ(var("BLAK").GetFloat(), 1.0f);
    EXPECT_EQ(master().FindVariable(L"PREVIEWCELL"), &var("CMPR"));
    EXPECT_NE(&var("CKPR"), &var("CMPR"));
    EXPECT_EQ(master().GetControlNodePath(MakeFourCC("BLAK")), L"/control/BLACKOUT");
    // An identifier without a variable yields an empty path instead of an error.
    EXPECT_EQ(master().GetControlNodePath(MakeFourCC("NONE")), L"");
    EXPECT_EQ(master().GetVariableCount(), 47);
}

TEST_F(MasterControlTest, StoredFractionsReadBackAsSelectorsAndSpans)
{
    // Each selector cuts the range 0 to 1 into steps. The deck takes steps of 0.4, so 0.8 gives 2
    // and 1.0 still gives 2. The transition selections take tenths and stop at 9. The screen
    // counts take 32nds, so 0.09375 x 32 = 3, and are held between 1 and 32 even for -0.5 or 4.0.
    // As a float, 0.7 is slightly below its decimal value, yet it must select 7 and not 6.
    struct Case
    {
        const char* id;
        float stored;
        int expected;
    } cases[] = {
        {"PDCK", 1.0f, 2},  {"PDCK", 0.8f, 2}, {"PDCK", 0.4f, 1},  {"PDCK", 0.0f, 0},  {"CTSE", 0.3f, 3},
        {"CTSE", 1.0f, 9},  {"CTSE", 0.7f, 7}, {"CTSE", 0.0f, 0},  {"CTEE", 0.2f, 2},  {"SESW", 0.09375f, 3},
        {"SESW", 1.0f, 32}, {"SESW", 0.0f, 1}, {"SESW", -0.5f, 1}, {"SESH", 4.0f, 32}, {"SESH", 0.03125f, 1},
    };
    for (const Case& c : cases)
    {
        var(c.id).SetFloat(c.stored);
        RUDSoftEdgeSettings edge;
        master().GetSoftEdgeSettings(edge);
        // The identifier picks the getter that reads the variable just set; SESH is the one left
        // for the final branch.
        int got = std::string(c.id) == "PDCK"   ? static_cast<int>(master().GetPreviewDeck())
                  : std::string(c.id) == "CTSE" ? master().GetCrossFaderTransSelection()
                  : std::string(c.id) == "CTEE" ? master().GetCrossFaderTransEditSelection()
                  : std::string(c.id) == "SESW" ? edge.screensAcross
                                                : edge.screensDown;
        EXPECT_EQ(got, c.expected) << c.id << " = " << c.stored;
    }
    // The setters store the same fractions that the getters read: deck 1 becomes 0.4, and
    // transition 4 becomes 4 / 10 = 0.4.
    master().SetPreviewDeck(DeckSelector_B);
    EXPECT_FLOAT_EQ(var("PDCK").GetFloat(), 0.4f);
    EXPECT_EQ(master().GetPreviewDeck(), DeckSelector_B);
    master().SetCrossFaderTransSelection(4);
    EXPECT_FLOAT_EQ(var("CTSE").GetFloat(), 0.4f);
    // A negative selection is ignored, and the stored 0.4 stays.
    master().SetCrossFaderTransSelection(-1);
    EXPECT_FLOAT_EQ(var("CTSE").GetFloat(), 0.4f);

    // Three different values for three different corners and axes, so that a swapped field would
    // show.
    var("TOLX").SetFloat(0.1f);
    var("BOLY").SetFloat(0.2f);
    var("TORY").SetFloat(0.3f);
    RUDKeyStoneSettings keystone;
    master().GetKeyStoneSettings(keystone);
    EXPECT_FLOAT_EQ(keystone.topLeftX, 0.1f);
    EXPECT_FLOAT_EQ(keystone.bottomLeftY, 0.2f);
    EXPECT_FLOAT_EQ(keystone.topRightY, 0.3f);
}

TEST_F(MasterControlTest, HeldFullButtonsAndFadesOverTheSetTime)
{
    LayerList& layers = *T_Singleton<LayerList>::Instance();
    FadeControl& global = master().GetGlobalCrossFadeControl();
    FadeControl& layer2 = master().GetCrossFadeControl(2);

    // With no output enabled the average fade time is 0, not 0/0: releasing Full A lands at once.
    EXPECT_FLOAT_EQ(master().GetAverageFadeTime(), 0.0f);
    // Full A holds the fader at 0, which is also where it stands, so the effect of the hold shows
    // only once GXFA moves below.
    var("FULA").SetFloat(1.0f);
    Frame(16); // the first frame only starts the clock
    Frame(16);
    EXPECT_FLOAT_EQ(global.GetValue(), 0.0f);
    // Held, the global crossfader moves no fader but still reaches every output.
    var("GXFA").SetFloat(0.8f);
    Frame(16);
    EXPECT_FLOAT_EQ(global.GetValue(), 0.0f);
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        EXPECT_FLOAT_EQ(output(i).FindVariable(VarID::OXFD)->GetFloat(), 0.8f) << i;
    // The held button is passed on to the outputs as well; one of them is sampled here.
    EXPECT_FLOAT_EQ(output(5).FindVariable(VarID::OFUA)->GetFloat(), 1.0f);
    var("FULA").SetFloat(0.0f);
    Frame(16);
    EXPECT_FLOAT_EQ(global.GetValue(), 0.8f);

    // Two enabled outputs, 1 s and 3 s: Full B fades the global fader over their mean of 2 s.
    layers.GetLayer(0).EnableRenderLayerOutput(true);
    layers.GetLayer(3).EnableRenderLayerOutput(true);
    // Fade times are stored in tenths of a ten-second range. Outputs that aren't enabled must stay
    // out of the mean: with the default of one second for the other six, all eight would average
    // (7 x 1 + 3) / 8 = 1.25 instead of 2.
    output(0).FindVariable(VarID::OFAT)->SetFloat(0.1f);
    output(3).FindVariable(VarID::OFAT)->SetFloat(0.3f);
    EXPECT_FLOAT_EQ(master().GetAverageFadeTime(), 2.0f);
    // With no button held, the fader follows the crossfader back to 0 within one frame, which
    // gives the fade below a known start.
    var("GXFA").SetFloat(0.0f);
    Frame(16);
    EXPECT_FLOAT_EQ(global.GetValue(), 0.0f);
    var("FULB").SetFloat(1.0f);
    // The fade time is taken over when the button goes down, before any frame has run.
    EXPECT_FLOAT_EQ(global.GetFadeTime(), 2.0f);
    // 500 of 2000 ms gives 0.25, and another 1000 ms gives 0.75. The third step would reach 1.25,
    // but the fader stops at 1 and its state becomes still.
    Frame(500);
    EXPECT_NEAR(global.GetValue(), 0.25f, 1e-4);
    Frame(1000);
    EXPECT_NEAR(global.GetValue(), 0.75f, 1e-4);
    Frame(1000);
    EXPECT_FLOAT_EQ(global.GetValue(), 1.0f);
    EXPECT_EQ(global.GetState(), FadeControl::State_Still);
    var("FULB").SetFloat(0.0f);
    // Five seconds exceed the two-second fade, so the fader is back at the crossfader's 0 after a
    // single frame.
    Frame(5000);
    EXPECT_FLOAT_EQ(global.GetValue(), 0.0f);

    // A layer output on its own: held Full B keeps the fader from following its crossfader, and
    // releasing it fades back to the crossfader over CROSSFADERTIME x 10 seconds.
    TQOutput& out = output(2);
    out.FindVariable(VarID::OFAT)->SetFloat(0.05f); // half a second
    out.FindVariable(VarID::OXFD)->SetFloat(0.2f);
    // No frame is needed here: with nothing held, the fader takes the crossfader's value as soon
    // as the variable is set.
    EXPECT_FLOAT_EQ(layer2.GetValue(), 0.2f);
    out.FindVariable(VarID::OFUB)->SetFloat(1.0f);
    // The fade time is the time for the full range from 0 to 1, not for the distance left. A
    // quarter of a second out of half a second adds 0.5, so 0.2 becomes 0.7; spreading the
    // remaining 0.8 over the fade time would give 0.6.
    Frame(250);
    EXPECT_NEAR(layer2.GetValue(), 0.7f, 1e-4);
    // The new crossfader value is only remembered while the button is held: the fader continues to
    // 1 and uses 0.4 as its goal after the release.
    out.FindVariable(VarID::OXFD)->SetFloat(0.4f);
    Frame(250);
    EXPECT_FLOAT_EQ(layer2.GetValue(), 1.0f);
    out.FindVariable(VarID::OFUB)->SetFloat(0.0f);
    // 200 of 500 ms moves the fader by 0.4, from 1 to 0.6. The next frame could move it as far
    // again, but it stops at the crossfader's 0.4.
    Frame(200);
    EXPECT_NEAR(layer2.GetValue(), 0.6f, 1e-4);
    Frame(200);
    EXPECT_FLOAT_EQ(layer2.GetValue(), 0.4f);
    EXPECT_FLOAT_EQ(out.GetCrossFaderValue(), 0.4f);
}

TEST_F(MasterControlTest, TriggerNotifiesOnceAfterChanges)
{
    struct Counter : Observer
    {
        int calls = 0;
        void ObserverUpdate(Observable&, ObservableData*) override { ++calls; }
    } counter;
    master().AddObserver(counter);
    double now = 0;
    // The first call uses up any change still pending from the setup, so the count taken after it
    // is a clean base.
    master().Trigger(now);
    int before = counter.calls;
    var("HOLD").SetFloat(1.0f);
    var("LATC").SetFloat(1.0f);
    // Two changed variables lead to one notification, and the second call finds nothing new and
    // adds none.
    master().Trigger(now);
    master().Trigger(now);
    EXPECT_EQ(counter.calls, before + 1);
    // The counter is a local and the master outlives this body, so it has to be taken off the list
    // here.
    master().RemoveObserver(counter);
}

TEST_F(MasterControlTest, CrossTransitionStatesInTheMixerState)
{
    // A master nobody has touched still writes its selection element, with both values at 0.
    TiXmlElement root("MIXERSTATE");
    master().SaveCrossFaderTransitionStates(root);
    EXPECT_EQ(Print(root), "<MIXERSTATE><CROSSTRANSITIONS><SELECTION CURSEL=\"0\" EDITSEL=\"0\" "
                           "/></CROSSTRANSITIONS></MIXERSTATE>");

    // Selection 5 is set as a marker: the next two restores must succeed and leave it alone, first
    // because the element is missing and then because CURSEL is negative.
    var("CTSE").SetFloat(0.5f);
    TiXmlElement none = Parse("<MIXERSTATE/>");
    EXPECT_TRUE(master().RestoreCrossFaderTransitionStates(none));
    EXPECT_EQ(master().GetCrossFaderTransSelection(), 5);
    TiXmlElement negative = Parse("<MIXERSTATE><CROSSTRANSITIONS><SELECTION CURSEL=\"-1\" "
                                  "EDITSEL=\"3\"/></CROSSTRANSITIONS></MIXERSTATE>");
    EXPECT_TRUE(master().RestoreCrossFaderTransitionStates(negative));
    EXPECT_EQ(master().GetCrossFaderTransSelection(), 5);
    // No master slot exists, so no edit selection is taken.
    EXPECT_EQ(master().GetCrossFaderTransEditSelection(), 0);
    // EDITSEL may be absent; CURSEL alone is enough to change the selection.
    TiXmlElement restored =
        Parse("<MIXERSTATE><CROSSTRANSITIONS><SELECTION CURSEL=\"2\"/></CROSSTRANSITIONS></MIXERSTATE>");
    EXPECT_TRUE(master().RestoreCrossFaderTransitionStates(restored));
    EXPECT_EQ(master().GetCrossFaderTransSelection(), 2);
    EXPECT_EQ(master().GetCrossFaderTransVariable(0), nullptr);
    // After Close the variables are gone, and the edit selection reads -1 instead of the 0 it gave
    // while the variable existed.
    master().Close();
    EXPECT_EQ(master().GetVariableCount(), 0);
    EXPECT_EQ(master().GetCrossFaderTransEditSelection(), -1);
}

TEST_F(MasterControlTest, MixerOutputSlotsSelectionsAndPersistence)
{
    // Wipe alone declares parameter defaults. The host keeps plain pointers to these locals and
    // uses them only as identities and for their names and defaults.
    FakeEffect wipe{L"Wipe", {0.1f, 0.2f}}, fade{L"Fade", {}}, cube{L"Cube", {}}, iris{L"Iris", {}},
        push{L"Push", {}};
    for (FakeEffect* t : {&wipe, &fade, &cube, &iris, &push})
        host_->transitions.push_back(t);
    TQOutput& out = output(0);
    EXPECT_EQ(out.GetNodePath(), L"/layeroutput/8");
    EXPECT_EQ(output(7).GetNodePath(), L"/layeroutput/1");

    // The host's transitions fill the slots from 1 upwards in reverse order: the last one added,
    // Push, lands in slot 1 and the first, Wipe, in slot 5. Slot 0 and the slots from 6 on stay
    // empty.
    out.InitDefaultTransitions();
    const FakeEffect* expected[10] = {nullptr, &push,   &iris,   &cube,   &fade,
                                      &wipe,   nullptr, nullptr, nullptr, nullptr};
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(out.GetCrossFaderTransition(n),
                  expected[n] ? AsTransition(*const_cast<FakeEffect*>(expected[n])) : nullptr)
            << n;
    // Indexes beyond either end give null instead of reaching outside the ten slots.
    EXPECT_EQ(out.GetCrossFaderTransition(10), nullptr);
    EXPECT_EQ(out.GetCrossFaderTransVariable(-1), nullptr);
    EXPECT_EQ(out.GetCrossFaderTransVariable(3)->GetID(), MakeFourCC("RXTR"));

    struct Selection
    {
        float stored;
        // The pair with slot 3 stands last on purpose of the check after the loop, which expects
        // Cube to be the selected transition.
        int slot;
    } selections[] = {{0.7f, 7}, {1.0f, 9}, {0.0f, 0}, {0.3f, 3}};
    for (const Selection& s : selections)
    {
        out.FindVariable(VarID::OTSL)->SetFloat(s.stored);
        EXPECT_EQ(out.GetCrossFaderTransSelection(), s.slot) << s.stored;
    }
    EXPECT_EQ(out.GetCrossFaderTransition(), AsTransition(cube));
    // The direct buttons select their slot.
    out.FindVariable(MakeFourCC("OTS0") + 5)->SetFloat(1.0f);
    EXPECT_FLOAT_EQ(out.FindVariable(VarID::OTSL)->GetFloat(), 0.5f);
    EXPECT_EQ(out.GetCrossFaderTransition(), AsTransition(wipe));

    // The edited slot follows TXPARAM1..4; the previous one stops following.
    out.SetCrossFaderTransEditSelection(2);
    out.FindVariable(VarID::OTP1)->SetFloat(0.9f);
    out.SetCrossFaderTransEditSelection(4);
    out.FindVariable(VarID::OTP1)->SetFloat(0.3f);
    out.FindVariable(VarID::OTP4)->SetFloat(0.6f);
    // Slot 2 keeps the 0.9 it got while it was edited. The later 0.3 goes to slot 4 alone, and
    // TXPARAM4 lands at parameter index 3.
    EXPECT_FLOAT_EQ(out.GetSlot(2)->GetParameter(0), 0.9f);
    EXPECT_FLOAT_EQ(out.GetSlot(4)->GetParameter(0), 0.3f);
    EXPECT_FLOAT_EQ(out.GetSlot(4)->GetParameter(3), 0.6f);
    EXPECT_FALSE(out.GetSlot(2)->IsEditing());
    EXPECT_EQ(out.GetCrossFaderTransEditSelection(), 4);
    out.SetRenderLayerIndex(17);
    // The array holds the TXPARAM values, not the parameters of the selected slot, which is still
    // slot 5.
    const float* params = out.GetTransitionParamArray();
    EXPECT_FLOAT_EQ(params[0], 0.3f);
    EXPECT_FLOAT_EQ(params[3], 0.6f);

    TiXmlElement layer("LAYER");
    out.SaveState(layer);
    TiXmlElement* saved = layer.FirstChildElement("LAYEROUTPUT");
    ASSERT_NE(saved, nullptr);
    int variables = 0, transitions = 0;
    bool transitionsAfterVariables = true;
    for (TiXmlElement* child = saved->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (child->ValueStr() == "CROSSTRANSITION")
            ++transitions;
        else
        {
            // Turns false for good as soon as a variable element follows a transition element.
            transitionsAfterVariables = transitionsAfterVariables && transitions == 0;
            ++variables;
            EXPECT_NE(child->Attribute("ID"), nullptr);
        }
    }
    // Each variable in the property list is written once, and all ten slots are written, the empty
    // ones included.
    EXPECT_EQ(variables, out.GetPropertyList().GetControlVariableCount());
    EXPECT_EQ(transitions, 10);
    EXPECT_TRUE(transitionsAfterVariables);
    std::string text = Print(*saved);
    EXPECT_NE(text.find("<RENDERLAYERIDX ID=\"1229738575\" VALUE=\"17\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<CROSSFADER ID=\"1145460815\" VALUE=\"0.500000\" />"), std::string::npos) << text;
    EXPECT_NE(
        text.find(
            "<TRANSITION NAME=\"Cube\" /><PARAMS PARAM1=\"0.000000\" PARAM2=\"0.000000\" PARAM3=\"0.000000\" "
            "PARAM4=\"0.000000\" />"),
        std::string::npos);
    // Fade sits in slot 4, so its saved parameters carry the edit made above, while Cube was never
    // edited and is saved with zeros.
    EXPECT_NE(text.find("<TRANSITION NAME=\"Fade\" /><PARAMS PARAM1=\"0.300000\""), std::string::npos);

    // Another output restores the element to the same slots, parameters and values, also while
    // one of its slots is being edited: the restored TXPARAM values do not leak into that slot.
    TQOutput& other = output(1);
    other.SetCrossFaderTransEditSelection(0);
    ASSERT_TRUE(other.RestoreState(*saved));
    for (int n = 0; n < 10; ++n)
    {
        EXPECT_EQ(other.GetCrossFaderTransition(n), out.GetCrossFaderTransition(n)) << n;
        for (int p = 0; p < 4; ++p)
            EXPECT_FLOAT_EQ(other.GetSlot(n)->GetParameter(p), out.GetSlot(n)->GetParameter(p)) << n << p;
    }
    EXPECT_EQ(other.GetRenderLayerIndex(), 17);
    // The selection is restored from the saved fraction 0.5.
    EXPECT_EQ(other.GetCrossFaderTransSelection(), 5);

    // Without "CROSSTRANSITION" children the restore fails with every variable at its default.
    TiXmlElement bare = Parse("<LAYEROUTPUT><RENDERLAYERIDX ID=\"1229738575\" VALUE=\"9\"/></LAYEROUTPUT>");
    EXPECT_FALSE(other.RestoreState(bare));
    // The 9 in the failed element isn't kept, and neither is the 17 from the restore before it.
    EXPECT_EQ(other.GetRenderLayerIndex(), 0);
    EXPECT_FLOAT_EQ(other.FindVariable(VarID::OTSL)->GetFloat(), 0.0f);
    TiXmlElement wrong = Parse("<LAYER/>");
    EXPECT_FALSE(other.RestoreState(wrong));

    // The engine copy takes the values and slot transitions, not the slot parameters.
    TQOutput copy(0, true);
    copy.CopyFrom(out);
    EXPECT_EQ(copy.GetCrossFaderTransition(), AsTransition(wipe));
    EXPECT_EQ(copy.GetRenderLayerIndex(), 17);
    EXPECT_FLOAT_EQ(copy.GetTransitionParamArray()[0], 0.3f);
    // Slot 4 holds 0.3 in the source but stays at 0 in the copy, although the TXPARAM value of 0.3
    // did come across.
    EXPECT_FLOAT_EQ(copy.GetSlot(4)->GetParameter(0), 0.0f);
}

TEST_F(MasterControlTest, MixerStateFileRoundTripsTheOutputs)
{
    FakeEffect wipe{L"Wipe", {}};
    host_->transitions.push_back(&wipe);
    // With a single transition in the host, slot 1 is the one that gets it.
    output(3).InitDefaultTransitions();
    output(3).FindVariable(VarID::OFAT)->SetFloat(0.25f);
    const std::wstring file = Wide(home_ + "/.config/Morvane/Morvane_mixer_state.xml");
    ASSERT_TRUE(MixerStateFile::Save(file));
    // Both the variable and the slot are spoiled after saving, so the checks below can pass only
    // if the file brings them back.
    output(3).FindVariable(VarID::OFAT)->SetFloat(0.1f);
    output(3).SetCrossFaderTransition(1, nullptr);
    ASSERT_TRUE(MixerStateFile::Restore(file));
    EXPECT_FLOAT_EQ(output(3).FindVariable(VarID::OFAT)->GetFloat(), 0.25f);
    // The restored value also reaches the fade control of this layer: 0.25 x 10 = 2.5 seconds.
    EXPECT_FLOAT_EQ(master().GetCrossFadeControl(3).GetFadeTime(), 2.5f);
    EXPECT_EQ(output(3).GetCrossFaderTransition(1), AsTransition(wipe));
    // The file is UTF-16, so it is converted before xmllint checks that it is well formed. A
    // pipeline returns the status of its last command, so the 0 comes from xmllint, and both tools
    // must be installed for this check.
    EXPECT_EQ(Run("iconv -f UTF-16 -t UTF-8 '" + Narrow(file) + "' | xmllint --noout - 2>/dev/null"), 0);
}
