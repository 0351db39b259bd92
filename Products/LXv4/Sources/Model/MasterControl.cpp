/*
 * Builds the master variables and the control tree once, then turns changes of those variables
 * into fader moves and layer-output values. Init fills variables_ from a table and observes each
 * entry. A change arrives in ObserverUpdate, which may drive globalFader_ and marks this object as
 * changed; Trigger passes that mark on to its own observers. CrossfaderIdle advances the faders
 * separately. The getters find variables by id and, where needed, scale the stored float to a
 * span, deck or slot.
 */
#include "Model/MasterControl.h"

#include "Model/Persistency/XmlText.h"
#include "Model/Control/AssignableControlNode.h"
#include "Model/Control/ControlRoom.h"
#include "Model/FourCC.h"
#include "Model/LayerList.h"
#include "Model/PropertyList.h"
#include "Model/TQOutput.h"

#include <tinyxml.h>

namespace
{
// One row of the table that Init walks. The name serves the variable and its node alike, so it is
// also the last part of the node's path. The default goes to both the variable and its leaf.
struct MasterEntry
{
    const wchar_t* name;
    int id;
    const wchar_t* label;
    float defaultValue;
};

// In creation order. The per-slot "CROSSTRANSSELD%d" variables would follow PREVIEWDECKB, one per
// master slot; there are none.
const MasterEntry kControls[] = {
    {L"MASK", MakeFourCC("MASK"), L"Mask", 0.0f},
    {L"KEYSTONEX1", MakeFourCC("TOLX"), L"Keystone X1", 0.0f},
    {L"KEYSTONEY1", MakeFourCC("TOLY"), L"Keystone Y1", 0.0f},
    {L"KEYSTONEX2", MakeFourCC("TORX"), L"Keystone X2", 0.0f},
    {L"KEYSTONEY2", MakeFourCC("TORY"), L"Keystone Y2", 0.0f},
    {L"KEYSTONEX3", MakeFourCC("BOLX"), L"Keystone X3", 0.0f},
    {L"KEYSTONEY3", MakeFourCC("BOLY"), L"Keystone Y3", 0.0f},
    {L"KEYSTONEX4", MakeFourCC("BORX"), L"Keystone X4", 0.0f},
    {L"KEYSTONEY4", MakeFourCC("BORY"), L"Keystone Y4", 0.0f},
    {L"CONTRAST", MakeFourCC("CONT"), L"Contrast", 0.0f},
    {L"BRIGHTNESS", MakeFourCC("BRIG"), L"Brightness", 0.5f},
    {L"AUTOPLAY_ONOFF", MakeFourCC("AUPL"), L"Auto Start", 0.0f},
    {L"BPM_AUTOPLAY", MakeFourCC("BPMA"), L"Tempo Tap", 0.0f},
    {L"NEXT_VISUAL", MakeFourCC("NEVI"), L"Next Visual", 0.0f},
    {L"PREV_VISUAL", MakeFourCC("PRVI"), L"Prev. Visual", 0.0f},
    {L"NEXT_EFFECT", MakeFourCC("NEEF"), L"Next Effect", 0.0f},
    {L"PREV_EFFECT", MakeFourCC("PREF"), L"Prev. Effect", 0.0f},
    {L"NEXT_TRANSITION", MakeFourCC("NETR"), L"Next Transition", 0.0f},
    {L"PREV_TRANSITION", MakeFourCC("PRTR"), L"Prev. Transition", 0.0f},
    {L"SELECT_EFFECT", MakeFourCC("SEEF"), L"Select Effect", 0.0f},
    {L"MIXING_PRESET", MakeFourCC("MIPR"), L"Mixing Preset", 0.0f},
    {L"SOFTEDGE_SPANW", MakeFourCC("SESW"), L"Soft-Edge Span Width", 1.0f},
    {L"SOFTEDGE_SPANH", MakeFourCC("SESH"), L"Soft-Edge Span Height", 1.0f},
    {L"SOFTEDGE_WIDTH", MakeFourCC("SEWD"), L"Soft-Edge Width", 0.2f},
    {L"SOFTEDGE_CURVE", MakeFourCC("SECV"), L"Soft-Edge Curve", 0.0f},
    {L"SOFTEDGE_TESTPATTERN", MakeFourCC("SEPN"), L"Soft-Edge TestPattern", 0.0f},
    {L"FULLA", MakeFourCC("FULA"), L"Full A", 0.0f},
    {L"FULLB", MakeFourCC("FULB"), L"Full B", 0.0f},
    {L"GLOBALCROSSFADER", MakeFourCC("GXFA"), L"Global Cross Fader", 0.5f},
    {L"CROSSFADER", MakeFourCC("XFAD"), L"Cross Fader", 0.5f},
    {L"CROSSFADERTIME", MakeFourCC("FFAT"), L"Cross Fader Time", 0.1f},
    {L"LATCH", MakeFourCC("LATC"), L"Latch", 0.0f},
    {L"HOLD", MakeFourCC("HOLD"), L"Hold", 0.0f},
    {L"CLEAR", MakeFourCC("CLER"), L"Clear", 0.0f},
    {L"BLACKOUT", MakeFourCC("BLAK"), L"Blackout", 0.0f},
    {L"BLACKOUT_CTRL", MakeFourCC("BOCT"), L"Blackout Control", 0.0f},
    {L"PREVIEWDECK", MakeFourCC("PDCK"), L"Preview Deck", 1.0f},
    {L"PREVIEWDECKA", MakeFourCC("PDKA"), L"Deck A Select", 0.0f},
    {L"PREVIEWDECKB", MakeFourCC("PDKB"), L"Deck B Select", 0.0f},
    {L"CROSSTRANSSEL", MakeFourCC("CTSE"), L"Cross Fader Selected Transtion", 0.0f},
    {L"CROSSTRANSEDITSEL", MakeFourCC("CTEE"), L"Cross Fader Editable Transtion", 0.0f},
    {L"TXCROSSPARAM1", MakeFourCC("TXC1"), L"Cross Fader Transtion Param. 1", 0.0f},
    {L"TXCROSSPARAM2", MakeFourCC("TXC2"), L"Cross Fader Transtion Param. 2", 0.0f},
    {L"TXCROSSPARAM3", MakeFourCC("TXC3"), L"Cross Fader Transtion Param. 3", 0.0f},
    {L"TXCROSSPARAM4", MakeFourCC("TXC4"), L"Cross Fader Transtion Param. 4", 0.0f},
};
// Both preview-cell variables carry the name PREVIEWCELL, so only these ids tell them apart.
constexpr int kMatrixPreviewCell = MakeFourCC("CMPR");
constexpr int kKeyboardPreviewCell = MakeFourCC("CKPR");
// Compile-time constants, because ObserverUpdate uses some of them as case labels. Each has to
// match an id in kControls, or the lookup finds nothing and the control reads as 0.
constexpr int GXFA = MakeFourCC("GXFA");
constexpr int FULA = MakeFourCC("FULA");
constexpr int FULB = MakeFourCC("FULB");
constexpr int CTSE = MakeFourCC("CTSE");
constexpr int CTEE = MakeFourCC("CTEE");
constexpr int PDCK = MakeFourCC("PDCK");

struct Leaf
{
    const wchar_t* name;
    const wchar_t* title; // null: the node's own name
};

std::wstring Numbered(const wchar_t* word, int n)
{
    return std::wstring(word) + L" " + std::to_wstring(n);
}

// Creates the leaves in list order with a default of 0 and attaches no variable to them.
void AddLeaves(ControlNode& node, std::initializer_list<Leaf> leaves)
{
    for (const Leaf& leaf : leaves)
        (new AssignableControlNode(leaf.name, &node, leaf.title))->SetDefaultValue(0.0f);
}

// One leaf per control variable: named like it, titled by its label, with its default.
void AddVariableLeaves(ControlNode& node, PropertyList& list)
{
    for (int i = 0; i < list.GetControlVariableCount(); ++i)
    {
        // Name, title and default are read from the variable at this moment; unlike in
        // addVariable, nothing is attached.
        ControlVariable& v = list.GetControlVariable(i);
        auto* leaf = new AssignableControlNode(v.GetName(), &node, v.GetDisplayName());
        leaf->SetDefaultValue(v.GetDefaultValue());
    }
}

// A bank set's node: its commands, its preview-cell leaf and one node per bank.
void AddBankSetNode(ControlNode& root, const wchar_t* name, const wchar_t* title, const wchar_t* word,
                    ControlVariable& previewCell)
{
    auto* set = new ControlNode(name, &root, title);
    AddLeaves(*set, {{L"SELECT", L"Select"}, {L"PREVIOUS", L"Previous"}, {L"NEXT", L"Next"}});
    auto* preview = new AssignableControlNode(L"PREVIEWCELL", set, L"Preview Cell");
    preview->SetDefaultValue(previewCell.GetDefaultValue());
    previewCell.Attach(*preview);
    // The nodes are named "1" to "32" and titled, for example, "Matrix Bank 1"; each holds a
    // single SELECT leaf.
    for (int n = 1; n <= 32; ++n)
    {
        std::wstring title = Numbered(word, n);
        auto* bank = new ControlNode(std::to_wstring(n), set, title.c_str());
        AddLeaves(*bank, {{L"SELECT", L"Select"}});
    }
}
} // namespace

MasterControl::MasterControl()
{
    // The faders exist from the start, so that mixer outputs built before Init can reach theirs.
    for (auto& fader : layerFaders_)
        fader = std::make_unique<FadeControl>(1.0f, 0.0f, 1.0f, 0.5f);
    globalFader_ = std::make_unique<FadeControl>(1.0f, 0.0f, 1.0f, 0.5f);
}

MasterControl::~MasterControl()
{
    // After an explicit Close this finds neither slots nor variables and does nothing more.
    Close();
}

ControlVariable& MasterControl::addVariable(const wchar_t* name, int id, float defaultValue,
                                            const wchar_t* label, ControlNode& node)
{
    // A static_vector keeps its elements in place while it grows, so references to earlier
    // variables stay valid as later ones are added. The table and the two preview cells use 47 of
    // the 50 places; raise kMaxVariables before adding more than three.
    ControlVariable& v = variables_.emplace_back(name, id, PropertyGroup_LayerState, defaultValue, label);
    v.AddObserver(*this);
    auto* leaf = new AssignableControlNode(name, &node, label);
    leaf->SetDefaultValue(defaultValue);
    // Attached last, when variable and leaf have both been given the same default.
    v.Attach(*leaf);
    return v;
}

bool MasterControl::Init()
{
    if (initialised_)
        return true;
    // Set before building, and Close leaves it set, so the tree is built at most once per object.
    initialised_ = true;
    ControlNode& root = T_Singleton<ControlRoom>::Instance()->GetRoot();
    auto* control = new ControlNode(L"control", &root, L"Master");
    for (const MasterEntry& e : kControls)
        addVariable(e.name, e.id, e.defaultValue, e.label, *control);
    // Runs after the table, so the preview cells take indices 45 and 46 behind the 45 table
    // entries.
    buildSkeleton(root);
    return true;
}

// Needs the LayerList singleton with at least eight layers, as it asks for indices 0 to 7 without
// a check. Node numbers start at 1 and layer indices at 0, so node "3" describes layer 2.
void MasterControl::buildSkeleton(ControlNode& root)
{
    LayerList& layers = *T_Singleton<LayerList>::Instance();

    auto* layer = new ControlNode(L"layer", &root, L"Layers");
    AddLeaves(*layer, {{L"SELECT", L"Select"}, {L"PREVIOUS", L"Previous"}, {L"NEXT", L"Next"}});
    for (int n = 1; n <= 8; ++n)
    {
        std::wstring title = Numbered(L"Layer", n);
        AddVariableLeaves(*new ControlNode(std::to_wstring(n), layer, title.c_str()),
                          layers.GetLayer(n - 1).GetPropertyList());
    }
    // Layer 0 supplies the names, titles and defaults here; no link to that layer is made.
    auto* selectedLayer = new ControlNode(L"selected", layer, L"Selected Layer");
    AddVariableLeaves(*selectedLayer, layers.GetLayer(0).GetPropertyList());
    AddLeaves(*selectedLayer, {{L"PREVVISUAL", L"Prev. Visual"},
                               {L"NEXTVISUAL", L"Next Visual"},
                               {L"PREVEFFECT", L"Prev. Effect"},
                               {L"NEXTEFFECT", L"Next Effect"},
                               {L"POSITIONPRESET", L"Position Preset"},
                               {L"MIXINGPRESET", L"Mixing Preset"},
                               {L"DECKA", L"Deck A Select"},
                               {L"DECKB", L"Deck B Select"},
                               {L"PLAYSTOP", L"Pause/Restart"},
                               {L"KILL", L"Kill"}});

    auto* output = new ControlNode(L"layeroutput", &root, L"Tessaplanar Output");
    AddLeaves(*output, {{L"SELECT", L"Select Output"}});
    for (int n = 1; n <= 8; ++n)
    {
        std::wstring title = Numbered(L"Output", n);
        AddVariableLeaves(*new ControlNode(std::to_wstring(n), output, title.c_str()),
                          layers.GetLayer(n - 1).GetTQOutput().GetPropertyList());
    }
    auto* selectedOutput = new ControlNode(L"selected", output, L"Selected Output");
    AddVariableLeaves(*selectedOutput, layers.GetLayer(0).GetTQOutput().GetPropertyList());
    AddLeaves(*selectedOutput, {{L"PREVSURFACE", L"Prev. Surface"},
                                {L"NEXTSURFACE", L"Next Surface"},
                                {L"NEXTCROSSTRANSITION", L"Next Crossfader Transition"},
                                {L"PREVCROSSTRANSITION", L"Prev. Crossfader Transition"}});

    // The command leaves of the numbered nodes, once all eight of each exist.
    for (int n = 1; n <= 8; ++n)
    {
        // Found again by path, for example "/layer/3"; a null result skips the leaves of that
        // number. PLAYSTOP has no title here and so shows its own name, while under the selected
        // layer it reads "Pause/Restart".
        if (ControlNode* node = root.FindChild(L"/layer/" + std::to_wstring(n), false))
            AddLeaves(*node, {{L"SELECT", nullptr},
                              {L"PLAYSTOP", nullptr},
                              {L"KILL", nullptr},
                              {L"PREVVISUAL", L"Prev. Visual"},
                              {L"NEXTVISUAL", L"Next Visual"},
                              {L"PREVEFFECT", L"Prev. Effect"},
                              {L"NEXTEFFECT", L"Next Effect"},
                              {L"POSITIONPRESET", L"Position Preset"},
                              {L"MIXINGPRESET", L"Mixing Preset"},
                              {L"DECKA", L"Deck A Select"},
                              {L"DECKB", L"Deck B Select"}});
        if (ControlNode* node = root.FindChild(L"/layeroutput/" + std::to_wstring(n), false))
            AddLeaves(*node, {{L"SELECT", nullptr},
                              {L"PREVSURFACE", nullptr},
                              {L"NEXTSURFACE", nullptr},
                              {L"NEXTCROSSTRANSITION", L"Next Crossfader Transition"},
                              {L"PREVCROSSTRANSITION", L"Prev. Crossfader Transition"}});
    }

    // The two preview-cell variables close the list; each is published under its bank set.
    ControlVariable& matrixPreview = variables_.emplace_back(L"PREVIEWCELL", kMatrixPreviewCell,
                                                             PropertyGroup_LayerState, 0.0f, L"Preview Cell");
    // Observed by hand, because addVariable would also create the leaf at once, while this one is
    // made later in AddBankSetNode.
    matrixPreview.AddObserver(*this);
    ControlVariable& keyboardPreview = variables_.emplace_back(
        L"PREVIEWCELL", kKeyboardPreviewCell, PropertyGroup_LayerState, 0.0f, L"Preview Cell");
    keyboardPreview.AddObserver(*this);
    AddBankSetNode(root, L"matrixbank", L"Matrix Bank Set", L"Matrix Bank", matrixPreview);
    AddBankSetNode(root, L"keyboardbank", L"Keyboard Bank Set", L"Keyboard Bank", keyboardPreview);
}

// The order matters: ending the edit needs both the CTEE variable and the slots, so it comes
// first. Each variable then drops this observer and is detached from its leaf before clear
// destroys it.
void MasterControl::Close()
{
    SetCrossFaderTransEditSelection(-1);
    slots_.clear();
    for (ControlVariable& v : variables_)
    {
        v.RemoveObserver(*this);
        v.Detach();
    }
    variables_.clear();
}

// Linear search in which the first match wins; null means not found. The pointer stays valid until
// Close empties the list.
ControlVariable* MasterControl::FindVariable(int id)
{
    for (ControlVariable& v : variables_)
        if (v.GetID() == id)
            return &v;
    return nullptr;
}

// The comparison is exact and case-sensitive. Of the two variables named PREVIEWCELL it finds the
// matrix one, which was added first; the keyboard one has to be looked up by id.
ControlVariable* MasterControl::FindVariable(const wchar_t* name)
{
    if (!name)
        return nullptr;
    for (ControlVariable& v : variables_)
        if (std::wcscmp(v.GetName(), name) == 0)
            return &v;
    return nullptr;
}

// The id GXFA, for example, gives "/control/GLOBALCROSSFADER"; an unknown id gives an empty
// string.
std::wstring MasterControl::GetControlNodePath(int id)
{
    ControlVariable* v = FindVariable(id);
    return v ? std::wstring(L"/control/") + v->GetName() : std::wstring();
}

// A missing variable reads as 0, so before Init or after Close GetBrightness returns 0 and not the
// table's 0.5. Code that must tell the two cases apart calls FindVariable itself.
float MasterControl::value(int id)
{
    ControlVariable* v = FindVariable(id);
    return v ? v->GetFloat() : 0.0f;
}

void MasterControl::Trigger(double&)
{
    NotifyObservers(nullptr);
}

// Three controls act directly here: the global crossfader and the two full switches. Example: with
// GXFA at 0.3, FULB going to 1 starts a fade to 1.0, and FULB going back to 0 starts a fade to
// 0.3.
void MasterControl::ObserverUpdate(Observable& observable, ObservableData*)
{
    auto* v = dynamic_cast<ControlVariable*>(&observable);
    if (v)
    {
        const float x = v->GetFloat();
        LayerList& layers = *T_Singleton<LayerList>::Instance();
        // Copies the control's raw value to every layer output that has a variable with this id.
        // The outputs therefore get the new value at once, while globalFader_ may still be fading.
        auto setOutputs = [&](int id)
        {
            for (int i = 0; i < LayerList::kLayerCount; ++i)
                if (ControlVariable* o = layers.GetLayer(i).GetTQOutput().FindVariable(id))
                    o->SetFloat(x);
        };
        switch (v->GetID())
        {
        case GXFA:
            // While either full switch is on, moving the crossfader leaves globalFader_ alone. The
            // new position stays in the variable and becomes the fade target when a switch is
            // released.
            if (value(FULA) < 0.5f && value(FULB) < 0.5f)
                globalFader_->GoToValue(x);
            setOutputs(VarID::OXFD);
            break;
        case FULB:
            // The time is worked out anew at each switch, so it follows the outputs enabled at
            // that moment.
            globalFader_->SetFadeTime(GetAverageFadeTime());
            globalFader_->FadeToValue(x > 0.5f ? 1.0f : value(GXFA));
            setOutputs(VarID::OFUB);
            break;
        case FULA:
            globalFader_->SetFadeTime(GetAverageFadeTime());
            // Mirrors FULB at the other end: full A fades to 0.0, full B to 1.0.
            globalFader_->FadeToValue(x > 0.5f ? 0.0f : value(GXFA));
            setOutputs(VarID::OFUA);
            break;
        default:
            break;
        }
    }
    // Reached for controls the switch ignores too, so a change of contrast, for example, also
    // makes the next Trigger notify.
    SetChanged();
}

void MasterControl::CrossfaderIdle()
{
    for (auto& fader : layerFaders_)
        fader->OnIdle();
    globalFader_->OnIdle();
}

// Disabled layers count in neither the sum nor the divisor. If only layers 0 and 2 are enabled,
// with times 0.2 and 0.6, the result is 0.8 / 2 = 0.4.
float MasterControl::GetAverageFadeTime()
{
    LayerList& layers = *T_Singleton<LayerList>::Instance();
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < kLayerFaders; ++i)
        if (layers.GetLayer(i).IsRenderLayerOutputEnabled())
        {
            sum += layerFaders_[i]->GetFadeTime();
            ++count;
        }
    // With no output enabled the fade has nothing to follow: it completes at once.
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

// Writes all eight fields, so what the caller's struct held before does not matter.
void MasterControl::GetKeyStoneSettings(RUDKeyStoneSettings& s)
{
    s.topLeftX = value(MakeFourCC("TOLX"));
    s.topLeftY = value(MakeFourCC("TOLY"));
    s.bottomLeftX = value(MakeFourCC("BOLX"));
    s.bottomLeftY = value(MakeFourCC("BOLY"));
    s.bottomRightX = value(MakeFourCC("BORX"));
    s.bottomRightY = value(MakeFourCC("BORY"));
    s.topRightX = value(MakeFourCC("TORX"));
    s.topRightY = value(MakeFourCC("TORY"));
}

int MasterControl::SpanFromValue(float value)
{
    // Written as a negation so that NaN also ends here, before the conversion to int, which is
    // undefined for NaN.
    if (!(value > 0.0f))
        return 1;
    // Truncates: 0.1 gives 3.2 and so 3, 0.02 gives 0.64 and is raised to 1, and the default 1.0
    // gives 32.
    int span = static_cast<int>(value * 32.0f);
    if (span < 1)
        return 1;
    return span > 32 ? 32 : span;
}

// Width and curve are passed on unscaled, and any value other than 0 turns the test pattern on.
// Without variables the spans come out as 1 and the width as 0, not as the struct's 0.2.
void MasterControl::GetSoftEdgeSettings(RUDSoftEdgeSettings& s)
{
    s.screensAcross = SpanFromValue(value(MakeFourCC("SESW")));
    s.screensDown = SpanFromValue(value(MakeFourCC("SESH")));
    s.width = value(MakeFourCC("SEWD"));
    s.curve = value(MakeFourCC("SECV"));
    s.testPattern = value(MakeFourCC("SEPN")) != 0.0f;
}

float MasterControl::GetContrast()
{
    return value(MakeFourCC("CONT"));
}

float MasterControl::GetBrightness()
{
    return value(MakeFourCC("BRIG"));
}

DeckSelector MasterControl::GetPreviewDeck()
{
    // The factor 2.999 instead of 3 keeps the top value 1.0 at 2 after truncation; 0.5 gives
    // 1.4995 and so 1. The clamps below catch variable values that lead outside the enum's range.
    int deck = static_cast<int>(value(PDCK) * 2.999f);
    if (deck < DeckSelector_A)
        deck = DeckSelector_A;
    if (deck > DeckSelector_Master)
        deck = DeckSelector_Master;
    return static_cast<DeckSelector>(deck);
}

// Stores a value that GetPreviewDeck truncates back to the same number: 1 becomes 0.4, read as
// 1.1996 and so 1; 2 becomes 0.8, read as 2.3992 and so 2.
void MasterControl::SetPreviewDeck(DeckSelector deck)
{
    if (ControlVariable* v = FindVariable(PDCK))
        v->SetFloat(static_cast<float>(deck) / 2.5f);
}

int MasterControl::GetCrossFaderTransSelection()
{
    return TQOutput::SlotFromValue(value(CTSE));
}

// Each slot is worth a tenth, so slot 3 is stored as 0.3. A negative slot leaves the selection as
// it is. The number is not compared with the slot count here; slot checks it when it is used.
void MasterControl::SetCrossFaderTransSelection(int slot)
{
    if (slot < 0)
        return;
    if (ControlVariable* v = FindVariable(CTSE))
        v->SetFloat(static_cast<float>(slot) / 10.0f);
}

// Returns -1 without the variable, which slot turns into null. This lets Close take the same path
// when the variables are already gone.
int MasterControl::GetCrossFaderTransEditSelection()
{
    ControlVariable* v = FindVariable(CTEE);
    return v ? TQOutput::SlotFromValue(v->GetFloat()) : -1;
}

// Bounds check for the index-based functions below: an index outside the list gives null, and with
// an empty list that is every index.
CrossfaderTransition* MasterControl::slot(int index)
{
    return index >= 0 && index < static_cast<int>(slots_.size()) ? slots_[index].get() : nullptr;
}

// The old slot is found through CTEE, so its editing must stop before CTEE is overwritten. An
// index without a slot, such as -1, only ends the current edit and leaves CTEE unchanged. Choosing
// the slot already being edited stops and restarts it.
void MasterControl::SetCrossFaderTransEditSelection(int index)
{
    if (CrossfaderTransition* current = slot(GetCrossFaderTransEditSelection()))
        current->StopTransitionEditing();
    if (CrossfaderTransition* next = slot(index))
    {
        if (ControlVariable* v = FindVariable(CTEE))
            v->SetFloat(static_cast<float>(index) / 10.0f);
        next->StartTransitionEditing();
    }
}

// Acts on the slot selected by CTSE, not on the one being edited.
void MasterControl::SetCrossFaderTransition(Transition* transition)
{
    SetCrossFaderTransition(GetCrossFaderTransSelection(), transition);
}

void MasterControl::SetCrossFaderTransition(int index, Transition* transition)
{
    if (CrossfaderTransition* s = slot(index))
        s->SetTransition(transition);
}

// The pointer leads into the slot itself, so it must not be kept beyond Close, which destroys the
// slots.
LX4WatchedVariable* MasterControl::GetCrossFaderTransVariable(int index)
{
    CrossfaderTransition* s = slot(index);
    return s ? &s->GetTransitionVariable() : nullptr;
}

// TinyXML's InsertEndChild adds a copy, so each element has to be complete before it is inserted:
// the selection first, and the whole block into root last. The slots are written in index order,
// which restoring relies on.
void MasterControl::SaveCrossFaderTransitionStates(TiXmlElement& root)
{
    TiXmlElement transitions("CROSSTRANSITIONS");
    TiXmlElement selection("SELECTION");
    XmlText::SetIntAttribute(selection, "CURSEL", GetCrossFaderTransSelection());
    XmlText::SetIntAttribute(selection, "EDITSEL", GetCrossFaderTransEditSelection());
    transitions.InsertEndChild(selection);
    for (const auto& s : slots_)
        s->SaveState(transitions);
    root.InsertEndChild(transitions);
}

bool MasterControl::RestoreCrossFaderTransitionStates(TiXmlElement& root)
{
    // Without this element nothing is changed and the result is still true.
    TiXmlElement* transitions = root.FirstChildElement("CROSSTRANSITIONS");
    if (!transitions)
        return true;
    // Both selections fall back to slot 0 when there is no SELECTION element.
    int current = 0, edited = 0;
    if (TiXmlElement* selection = transitions->FirstChildElement("SELECTION"))
    {
        XmlText::GetIntAttribute(*selection, "CURSEL", current);
        XmlText::GetIntAttribute(*selection, "EDITSEL", edited);
    }
    std::size_t n = 0;
    // Pairs elements with slots by position: surplus elements are ignored, and slots without an
    // element keep their state.
    for (TiXmlElement* child = transitions->FirstChildElement("CROSSTRANSITION"); child && n < slots_.size();
         child = child->NextSiblingElement("CROSSTRANSITION"))
        slots_[n++]->RestoreState(*child);
    // The selections follow the slot states, so that editing starts on a transition that is
    // already restored.
    SetCrossFaderTransSelection(current);
    SetCrossFaderTransEditSelection(edited);
    return true;
}
