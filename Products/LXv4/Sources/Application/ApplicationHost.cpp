/*
 * Carries out the application core's requests directly on the model singletons when no window
 * program overrides them: queries read Project and ModelHost, and edits go into layers, cells and
 * banks. The layer edits hold a ModelLock while they work. Cell edits finish in CellEdited, while
 * imported and pasted banks finish in BankEdited; both set the modified flag and then tell
 * FeedbackManager. Those two helpers reach the host through Get(), so an installed host's
 * SetModified override runs. FeedbackManager, LayerDispatcher and SetupData may each be absent,
 * and the code then skips them or falls back to acting on the layer itself.
 */
#include "Application/ApplicationHost.h"

#include <algorithm>
#include <cwchar>

#include "Application/CommandProcessor.h"
#include "Application/Feedback/FeedbackManager.h"
#include "Application/LayerDispatcher.h"
#include "Model/Persistency/FileExtension.h"
#include "Model/Persistency/XmlFile.h"
#include "Model/Persistency/XmlText.h"
#include "Framework/Path.h"
#include "Framework/SetupData.h"
#include "Framework/StringTokenizer.h"
#include "Framework/Trace.h"
#include "Model/Bank.h"
#include "Model/Cell.h"
#include "Model/ControlVariable.h"
#include "Model/Control/ControlRoom.h"
#include "Model/LayerList.h"
#include "Model/BankSet.h"
#include "Model/FourCC.h"
#include "Model/Layer.h"
#include "Model/ModelHost.h"
#include "Model/Project.h"
#include "Model/PropertyGroup.h"
#include "Model/TQOutput.h"
#include "Model/VisualLibrary.h"
#include "Transitions/Transition.h"

#include <tinyxml.h>

ApplicationHost& ApplicationHost::Get()
{
    // Built on the first call, even when a host is installed. It has its own modified flag, edited
    // cell and group switches, so state recorded here does not carry over to a host installed
    // later.
    static ApplicationHost fallback;
    ApplicationHost* installed = Instance();
    return installed ? *installed : fallback;
}

int ApplicationHost::GetMode()
{
    return ModelHost::Get().GetMode();
}

bool ApplicationHost::IsPropertyGroupActive(int group)
{
    return ModelHost::Get().IsPropertyGroupActive(group);
}

namespace
{
std::wstring GroupKey(int group)
{
    return L"PROPERTYGROUP" + std::to_wstring(group);
}
} // namespace

bool ApplicationHost::GetPropertyGroupSwitch(int group)
{
    // PropertyGroup_Count bounds the index into groupSwitches_. A group outside the range reads as
    // switched on and does not trigger the settings read.
    if (group < 0 || group >= PropertyGroup_Count)
        return true;
    if (!groupSwitchesRead_)
    {
        // Set before the settings are looked up, so the read is tried once per host. SetupData has
        // to exist by the first call for the stored switches to be picked up.
        groupSwitchesRead_ = true;
        if (SetupData* settings = SetupData::Instance())
            for (int g = 0; g < PropertyGroup_Count; ++g)
            {
                std::wstring value;
                // Only the exact text "inactive" switches a group off; other stored text switches
                // it on. With nothing stored, the member's initial value stays, so group 3 remains
                // off and group 0 on.
                if (settings->ReadString(GroupKey(g).c_str(), value))
                    groupSwitches_[g] = value != L"inactive";
            }
    }
    return groupSwitches_[group];
}

void ApplicationHost::SetPropertyGroupActive(int group, bool active)
{
    if (group < 0 || group >= PropertyGroup_Count)
        return;
    // Called for its side effect, not its result: the stored switches must be loaded before one is
    // changed. Otherwise the loop below would write the defaults over the user's other choices,
    // and the first later read could undo this change.
    GetPropertyGroupSwitch(group);
    groupSwitches_[group] = active;
    // All seven switches are written, so the stored set never mixes defaults and choices.
    if (SetupData* settings = SetupData::Instance())
        for (int g = 0; g < PropertyGroup_Count; ++g)
            settings->SaveString(GroupKey(g).c_str(), groupSwitches_[g] ? L"active" : L"inactive");
    // Group 3 is the display group, so the bank views are redrawn when its switch is set. In this
    // default host RefreshBankViews does nothing.
    if (group == 3)
        RefreshBankViews();
}

void ApplicationHost::SetLayerOutputEnabled(Layer& layer, bool enabled)
{
    {
        // The inner block releases this lock before SetModified, so an override that does window
        // work there is not run under it.
        ModelLock lock;
        layer.EnableRenderLayerOutput(enabled);
    }
    SetModified();
}

int ApplicationHost::GetActiveBank(int bankSetType)
{
    BankSet* set = Project::Instance()->GetBankSet(bankSetType);
    // The result -1 covers both a missing bank set and a set without an active bank.
    Bank* bank = set ? set->GetActiveBank() : nullptr;
    return bank ? bank->GetIndex() : -1;
}

void ApplicationHost::SetActiveBank(int bankSetType, int bankIndex)
{
    BankSet* set = Project::Instance()->GetBankSet(bankSetType);
    Bank* bank = set ? set->GetBank(bankIndex) : nullptr;
    // A non-null bank implies a non-null set, so testing the bank first makes the second half of
    // the condition valid. Choosing the bank that is already active sends no event.
    if (!bank || set->GetActiveBank() == bank)
        return;
    set->SetActiveBank(bank);
    NotifyApplicationEvent(Event_BankChange);
}

void ApplicationHost::OnLayerChanged(Layer*)
{
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->OnLayerContentChanged();
}

void ApplicationHost::NotifyLayerChanged(Layer* layer)
{
    NotifyApplicationEvent(Event_LayerChange, layer);
}

void ApplicationHost::ClearMappings()
{
    ControlRoom::Instance()->ClearMappings();
    T_SimpleListIterator<BankSet> sets(*Project::Instance());
    for (sets.Begin(); !sets.IsDone(); sets.Next())
    {
        BankSet& set = *sets.CurrentItem();
        // The keyboard keeps its trigger mappings: they are its keys.
        if (set.GetType() != BankSetType_Keyboard)
            set.ClearMappings();
        // This loop stands outside the type test above: the keyboard set keeps its trigger
        // mappings, but its cells lose their property mappings like all the others.
        T_SimpleListIterator<Bank> banks(set);
        for (banks.Begin(); !banks.IsDone(); banks.Next())
        {
            Bank& bank = *banks.CurrentItem();
            for (int i = 0; i < bank.GetCellCount(); ++i)
                bank.GetCell(i).GetPropertyMappingList().Empty();
        }
    }
    // Sent once all the mappings are gone, so a handler finds the cleared state.
    NotifyApplicationEvent(Event_ClearMapping);
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->Reset();
}

void ApplicationHost::NotifyApplicationEvent(int type, Layer* layer)
{
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->OnApplicationEvent(type, layer);
}

void ApplicationHost::OnCellTriggerChange(LXv4::Cell& cell)
{
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->OnCellTriggerChange(&cell);
}

void ApplicationHost::SetMappingOnSelectedLayer(bool on)
{
    // The flag is stored first, so the dispatcher update below runs with the new value in place.
    Project::Instance()->SetMappingOnSelectedLayer(on);
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->UpdateLayerMapping();
}

void ApplicationHost::SelectLayer(Layer* layer, bool)
{
    // The dispatcher's selection changes before the event goes out, so a handler that asks for the
    // selected layer gets the new one. Without a dispatcher only the event is sent.
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->SetSelectedLayer(layer);
    NotifyLayerChanged(layer);
}

namespace
{
// Kills through the dispatcher when there is one, else on the layer itself. The callers here
// already hold a ModelLock.
void KillThroughDispatcher(Layer& layer)
{
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->KillLayer(layer);
    else
        layer.Kill();
}
} // namespace

bool ApplicationHost::SetLayerVisual(Layer& layer, const std::wstring& path)
{
    ModelLock lock;
    WatchedVariable* visual = layer.FindVariable(VarID::VISUAL);
    VisualSource* source = ModelHost::Get().GetVisual(path);
    // Both lookups come before the change, so an unknown visual leaves the layer as it was.
    if (!visual || !source)
        return false;
    visual->SetPointer(source);
    return true;
}

bool ApplicationHost::ClearLayerVisual(Layer& layer)
{
    ModelLock lock;
    // A layer that has an effect plays on without its visual. One without an effect would have
    // nothing left to play, so it is killed instead.
    if (layer.GetEffect())
        layer.FindVariable(VarID::VISUAL)->SetPointer(nullptr);
    else
        KillThroughDispatcher(layer);
    return true;
}

bool ApplicationHost::SetLayerEffect(Layer& layer, const std::wstring& name)
{
    ModelLock lock;
    Effect* effect = ModelHost::Get().FindEffect(name);
    if (!effect)
        return false;
    layer.GetPropertyList().SetEffect(effect);
    return true;
}

bool ApplicationHost::ClearLayerEffect(Layer& layer)
{
    ModelLock lock;
    // The mirror of ClearLayerVisual: the layer survives if it still has a source, while a layer
    // that held only an effect is killed.
    if (layer.GetSource())
        layer.FindVariable(VarID::EFFECT)->SetPointer(nullptr);
    else
        KillThroughDispatcher(layer);
    return true;
}

bool ApplicationHost::SetLayerTransition(Layer& layer, const std::wstring& name)
{
    ModelLock lock;
    Transition* transition = ModelHost::Get().FindTransition(name);
    WatchedVariable* variable = layer.FindVariable(VarID::TRANSITION);
    if (!transition || !variable)
        return false;
    variable->SetPointer(transition);
    return true;
}

// Reports success even when the layer has no transition variable to clear.
bool ApplicationHost::ClearLayerTransition(Layer& layer)
{
    ModelLock lock;
    if (WatchedVariable* variable = layer.FindVariable(VarID::TRANSITION))
        variable->SetPointer(nullptr);
    return true;
}

bool ApplicationHost::SetLayerOutput(Layer& layer, int renderLayerIndex)
{
    ModelLock lock;
    layer.SetRenderLayerIndex(renderLayerIndex);
    return true;
}

void ApplicationHost::SetCrossfaderTransition(int slot, Transition* transition, Layer& layer)
{
    ModelLock lock;
    TQOutput& output = layer.GetTQOutput();
    output.SetCrossFaderTransition(slot, transition);
    // The new transition starts from its own parameter defaults, and its slot is the edited one.
    static const int kParameters[4] = {VarID::OTP1, VarID::OTP2, VarID::OTP3, VarID::OTP4};
    // At most four defaults are copied, because there are four parameter variables. A transition
    // with six parameters gets its first four set; one with two leaves OTP3 and OTP4 as they were.
    if (transition)
        for (int i = 0; i < std::min(transition->GetParameterCount(), 4); ++i)
            if (ControlVariable* parameter = output.FindVariable(kParameters[i]))
                parameter->SetFloat(transition->GetPameterDefault(i));
    // Runs for a null transition too, whereas ClearCrossfaderTransition leaves the edit selection
    // alone.
    output.SetCrossFaderTransEditSelection(slot);
}

void ApplicationHost::ClearCrossfaderTransition(int slot, Layer& layer)
{
    ModelLock lock;
    layer.GetTQOutput().SetCrossFaderTransition(slot, nullptr);
}

namespace
{
// May be null. The mapping getters below then return an empty address, and the update methods do
// nothing.
BankSet* Matrix()
{
    return Project::Instance()->GetBankSet(BankSetType_Matrix);
}
} // namespace

std::wstring ApplicationHost::GetMidiMapping(LXv4::Cell& cell)
{
    BankSet* matrix = Matrix();
    return matrix ? matrix->GetMidiMapping(cell) : std::wstring();
}

void ApplicationHost::UpdateMidiMapping(LXv4::Cell& cell, const std::wstring& address)
{
    if (BankSet* matrix = Matrix())
        matrix->UpdateMidiMapping(cell, address);
}

std::wstring ApplicationHost::GetKeyboardMapping(LXv4::Cell& cell)
{
    BankSet* matrix = Matrix();
    return matrix ? matrix->GetKeyboardMapping(cell) : std::wstring();
}

void ApplicationHost::UpdateKeyboardMapping(LXv4::Cell& cell, const std::wstring& address)
{
    if (BankSet* matrix = Matrix())
        matrix->UpdateKeyboardMapping(cell, address);
}

std::wstring ApplicationHost::GetOscMapping(LXv4::Cell& cell)
{
    BankSet* matrix = Matrix();
    return matrix ? matrix->GetOscMapping(cell) : std::wstring();
}

void ApplicationHost::UpdateOscMapping(LXv4::Cell& cell, const std::wstring& address)
{
    if (BankSet* matrix = Matrix())
        matrix->UpdateOscMapping(cell, address);
}

namespace
{
// The common end of the cell edits. It passes its argument through so that callers can return it
// directly; with false, neither the modified flag nor the feedback is touched.
bool CellEdited(bool changed)
{
    if (changed)
    {
        ApplicationHost::Get().SetModified(true);
        if (FeedbackManager::Exists())
            FeedbackManager::Instance()->OnLayerContentChanged();
    }
    return changed;
}
} // namespace

bool ApplicationHost::SetCellVisual(LXv4::Cell& cell, const std::wstring& path)
{
    VisualSource* visual = ModelHost::Get().GetVisual(path);
    if (!visual)
        return false;
    cell.SetVisual(visual);
    return CellEdited(true);
}

bool ApplicationHost::SetCellOutput(LXv4::Cell& cell, int renderLayerIndex)
{
    cell.SetRenderLayerIndex(renderLayerIndex);
    // Counts as an edit even when the cell already had this index.
    return CellEdited(true);
}

bool ApplicationHost::SetCellEffect(LXv4::Cell& cell, const std::wstring& name)
{
    Effect* effect = ModelHost::Get().FindEffect(name);
    if (!effect)
        return false;
    cell.SetEffect(effect);
    return CellEdited(true);
}

bool ApplicationHost::SetCellTransition(LXv4::Cell& cell, const std::wstring& name)
{
    Transition* transition = ModelHost::Get().FindTransition(name);
    if (!transition)
        return false;
    cell.SetTransition(transition);
    return CellEdited(true);
}

// For example, "Glow/0.5/1/0/0.25" gives the name "Glow" and the values 0.5, 1, 0 and 0.25. The
// outputs are filled while parsing: "Glow/0.5" sets the name and values[0] before it returns
// false, so callers may use them only after true.
bool ApplicationHost::ParseParameterText(const std::wstring& text, std::wstring& name, float values[4])
{
    StringTokenizer tokens(text.c_str(), 1, L"/");
    const Token* token = tokens.first;
    if (!token || !token->hasText)
        return false;
    name = token->text;
    for (int i = 0; i < 4; ++i)
    {
        token = token->next;
        if (!token || !token->isFloat)
            return false;
        values[i] = token->floatValue;
    }
    return true;
}

bool ApplicationHost::SetCellEffectProps(LXv4::Cell& cell, const std::wstring& text)
{
    std::wstring name;
    float values[4];
    // The text is parsed and the effect looked up before the cell is touched, so a malformed text
    // or an unknown name changes nothing.
    if (!ParseParameterText(text, name, values))
        return false;
    Effect* effect = ModelHost::Get().FindEffect(name);
    if (!effect)
        return false;
    cell.SetEffect(effect);
    // The values are written after SetEffect so that they are the ones that stand. The four
    // variable IDs are a step of one apart in their top byte: i = 2 adds 0x02000000 to FXPARAM1. A
    // parameter the cell lacks is skipped.
    for (int i = 0; i < 4; ++i)
        if (WatchedVariable* v = cell.FindVariable(VarID::FXPARAM1 + (i << 24)))
            v->SetFloat(values[i]);
    return CellEdited(true);
}

bool ApplicationHost::SetCellProperties(LXv4::Cell& cell, const std::wstring& text)
{
    return CellEdited(cell.FromString(text));
}

bool ApplicationHost::ClearCellVisual(LXv4::Cell& cell)
{
    cell.ClearVisual();
    return CellEdited(true);
}

bool ApplicationHost::ClearCellEffect(LXv4::Cell& cell)
{
    cell.ClearEffect();
    return CellEdited(true);
}

bool ApplicationHost::ClearCellTransition(LXv4::Cell& cell)
{
    cell.ClearTransition();
    return CellEdited(true);
}

bool ApplicationHost::ClearCell(LXv4::Cell& cell)
{
    {
        ModelLock lock;
        LayerList& layers = *LayerList::Instance();
        // More than one layer may be playing the cell, so the search does not stop at the first
        // match. The layers are killed before the cell is emptied, so none goes on playing a cell
        // whose content is being removed.
        for (int i = 0; i < LayerList::kLayerCount; ++i)
            if (layers.GetLayer(i).GetSourceCell() == &cell)
                KillThroughDispatcher(layers.GetLayer(i));
    }
    // The cell is emptied by loading the text of a cell without content. What FromString reports
    // decides both the result and whether this counts as an edit.
    return CellEdited(cell.FromString(L"<CLIPBOARDDATA><CELL /></CLIPBOARDDATA>"));
}

namespace
{
bool BankEdited(Bank& bank)
{
    ApplicationHost::Get().SetModified(true);
    if (FeedbackManager::Exists())
        FeedbackManager::Instance()->OnBankChanged(&bank);
    return true;
}
} // namespace

bool ApplicationHost::ImportBank(Bank& bank)
{
    const std::wstring path = ChooseFileToOpen(L"Choose a file", L"*.lxbank");
    // An empty path means cancelled and ends here without a log entry. The default chooser returns
    // an empty path, so without a window to ask in nothing is imported.
    return !path.empty() && ImportBankFile(bank, path);
}

bool ApplicationHost::ImportBankFile(Bank& bank, const std::wstring& path)
{
    TiXmlDocument document;
    if (!XmlFile::Load(document, path))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Failed to load file: %ls", path.c_str());
        return false;
    }
    // A file that parses counts as an edit, whether or not it holds a bank.
    SetModified(true);
    TiXmlElement* root = document.RootElement();
    if (!root || !XmlText::HasName(*root, "LX_Bank"))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: could not find master node in file %ls",
                       path.c_str());
        return false;
    }
    // The bank is the root's first child element, a "BANK" (a later one is not looked for; the
    // export writes no other form). A bank file without one is refused without a word: its master
    // node was found.
    TiXmlElement* element = root->FirstChildElement();
    if (!element || !XmlText::HasName(*element, "BANK") || !bank.RestoreBank(*element))
        return false;
    return BankEdited(bank);
}

bool ApplicationHost::ExportBank(Bank& bank)
{
    const std::wstring path = ChooseFileToSave(L"Choose a file", L"*.lxbank");
    return !path.empty() && ExportBankFile(bank, path);
}

bool ApplicationHost::ExportBankFile(Bank& bank, std::wstring path)
{
    // The path is taken by value so that it can be completed here: "show" becomes "show.lxbank".
    // The PATH attribute, the file written and the log message then all use the completed path.
    fixFileExtension(path, L".lxbank");
    TiXmlDocument document;
    TiXmlElement root("LX_Bank");
    XmlText::SetAttribute(root, "PATH", Path(path.c_str()).GetCanonicalForm());
    bank.Save(root);
    // InsertEndChild stores a copy of the element, so the attribute and the bank must be in root
    // before this call; later additions to root would not reach the file.
    document.InsertEndChild(root);
    if (XmlFile::Save(document, path))
        return true;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Error: the bank could not be written to %ls", path.c_str());
    return false;
}

void ApplicationHost::SetMatrixSize(int width, int height)
{
    editedCell_ = nullptr;
    LayerList::Instance()->Reset();
    if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
        dispatcher->Reset();
    CommandProcessor::Instance()->Reset();
    // Comes last because layers refer to their source cells, and the steps above let go of such
    // references before cells can disappear. The sizes are passed on as given.
    Project::Instance()->SetMatrixSize(width, height);
}

bool ApplicationHost::PasteBank(Bank& bank, const std::wstring& text)
{
    // A paste marks the project modified and returns true whatever the text held.
    bank.FromString(text);
    return BankEdited(bank);
}

bool ApplicationHost::ClearBank(Bank& bank)
{
    // Goes through the virtual ClearCell, so a host's override also runs for each cell. Feedback
    // is told cell by cell, without a bank-changed call: a bank of 16 cells can cause up to 16
    // content notifications.
    for (int i = 0; i < bank.GetCellCount(); ++i)
        ClearCell(bank.GetCell(i));
    return true;
}

bool ApplicationHost::RemoveLibraryVisual(const std::wstring& path)
{
    return VisualLibrary::Instance()->RemoveVisual(Path(path.c_str()), false);
}
