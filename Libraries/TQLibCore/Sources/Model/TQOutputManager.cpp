/*
 * Owns the output groups, the canvas, the three editors and the display settings, and keeps them
 * in step with the displays the service reports. Init has to come first; DisplayHasReconfigured
 * then fetches a layout, binds known outputs to it and makes a group for each new display. Most
 * calls look a group up by id and hand the work on, with observers told through notifiers. Groups
 * and virtual screens leave in two stages, a flag that can be undone and then destruction.
 * Restoring a mapping replaces the virtual screens and reconciles ids with the groups already
 * there.
 */
#include "Model/TQOutputManager.h"

#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"
#include "Model/IDService.h"
#include "Model/TQCanvas.h"
#include "Model/TQOutput.h"
#include "Model/TQOutputEditor.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQSamplingEditor.h"
#include "Model/TQText.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

namespace TQ
{

namespace
{

void Log(const wchar_t* text)
{
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", text);
}

} // namespace

TQOutputManager::TQOutputManager() : Persistent("OUTPUTMANAGER") {}

// The order matters: the editors go first, as they were built with a reference to this manager.
// The sampling list is emptied before the groups are destroyed, so a group that asks to have its
// sampling taken off the list finds nothing and no reference is released twice.
TQOutputManager::~TQOutputManager()
{
    IDService::DestroyInstance();
    samplingEditor_.reset();
    outputEditor_.reset();
    geometricCorrectionEditor_.reset();
    for (TQVirtualScreenSampling* s : samplingZOrder_)
        s->Release();
    samplingZOrder_.clear();
    for (auto& [id, g] : groups_)
    {
        g->Destroy();
        g->Release();
    }
    groups_.clear();
    canvas_.reset();
    service_ = nullptr;
    layout_.reset();
    displaySettings_.reset();
}

// Tries a mapping out on a throwaway manager, so the live one is not touched. The log is diverted
// meanwhile, and the last message logged becomes the reason for a failure; on success the reason
// is left alone.
bool TQOutputManager::Restores(const tinyxml2::XMLElement* element, std::string& reason)
{
    std::wstring last;
    const TQLog::Sink previous =
        TQLog::SetSink([&last](const char*, int, const std::wstring& message) { last = message; });
    bool restored = false;
    {
        // Locals are destroyed in reverse order, which is why the manager is declared last: its
        // destructor still runs inside the id scope and while the display service it points to
        // exists. The inner block ends all three before the log sink is put back.
        const IDService::ScratchScope ids;
        TQNoDisplayService displays;
        TQOutputManager scratch;
        scratch.Init(&displays);
        // Restoring can need a layout, since CreateNewDisconnectedOutput returns null without one.
        scratch.DisplayHasReconfigured();
        restored = scratch.Restore(element);
    }
    TQLog::SetSink(previous);
    if (!restored)
        reason = last.empty() ? std::string("the mapping cannot be read") : TQStringConvert::Convert(last);
    return restored;
}

// The service is kept as a plain pointer and not owned, so it has to outlive its use here. The
// settings are made before the editors, which share them. No layout is fetched yet; that takes a
// DisplayHasReconfigured call.
void TQOutputManager::Init(I_TQDisplayService* service)
{
    service_ = service;
    displaySettings_ = std::make_shared<TQDisplaySettings>();
    samplingEditor_.reset();
    outputEditor_.reset();
    geometricCorrectionEditor_.reset();
    canvas_ = std::make_unique<TQCanvas>(*this);
    samplingEditor_ = std::make_unique<TQSamplingEditor>(displaySettings_, *this);
    outputEditor_ = std::make_unique<TQOutputEditor>(displaySettings_, *this);
    geometricCorrectionEditor_ = std::make_unique<TQGeometricCorrectionEditor>(displaySettings_, *this);
}

void TQOutputManager::Trigger()
{
    if (samplingEditor_)
        samplingEditor_->Trigger();
}

void TQOutputManager::DisplayHasReconfigured()
{
    Log(L"********** Work Area has changed!! *************");
    RegenerateGPULayout(false);
}

// Phase 0 goes out while the outputs are still bound to the old layout, phase 1 once the new one
// is in place.
void TQOutputManager::sendGPULayout(int32_t phase)
{
    GPULayoutNotifier::Data d;
    d.phase = phase;
    gpuLayoutNotifier.NotifyObservers(&d);
}

// Swaps in a fresh layout and rebinds the outputs. If the service gives none, the old layout and
// its bindings stay. An identical layout is ignored unless force is set, and in both cases no
// phase is sent.
void TQOutputManager::RegenerateGPULayout(bool force)
{
    std::shared_ptr<TQDisplayLayout> fresh;
    if (!service_ || service_->CreateGPULayout(fresh) < 0 || !fresh)
    {
        Log(L"OutputManager:: Failure to generate new GPU Layout");
        return;
    }
    if (layout_ && !force && layout_->HasTheSameNumberOfAdaptersAndOutputs(*fresh) &&
        layout_->IsExactlyTheSame(*fresh))
        return;
    sendGPULayout(0);
    Log(L"OutputManager:: Regenerating GPULayout...");
    // Outputs are given pointers into the layout, so all are unbound before the assignment below
    // can free the old one.
    for (auto& [gid, g] : groups_)
        for (auto& [oid, o] : g->GetOutputs())
            o->SetGPUAdapterOutput(nullptr, 0, 0);
    layout_ = fresh;
    if (service_->GenerateAvailableDisplayModes(*layout_) < 0)
        Log(L"OutputManager:: Failure to generate GPU Layout display modes!");
    displaySettings_->ResyncWithGPULayout(*layout_);
    // Works on a copy of the list, because NewOutputDetected creates groups and outputs inside the
    // loop and may change the original. The entries themselves are shared.
    const auto entries = displaySettings_->outputs;
    for (const auto& entry : entries)
    {
        if (entry->identifierKind != TQDisplaySettingsOutput::IdentifierKind_Display)
            continue;
        unsigned int ai = 0, oi = 0;
        const TQAdapterOutput* a = layout_->Find(entry->uniqueIdentifier, &ai, &oi);
        // A display that is not in the new layout is passed over, so its output stays unbound as
        // the loop above left it.
        if (!a)
            continue;
        TQOutput* user = nullptr;
        for (auto& [gid, g] : groups_)
        {
            for (auto& [oid, o] : g->GetOutputs())
                if (o->GetDisplaySettingsOutput() == entry)
                {
                    user = o;
                    break;
                }
            // The inner break leaves only the loop over one group's outputs; this one ends the
            // search over the groups.
            if (user)
                break;
        }
        if (user)
            user->SetGPUAdapterOutput(a, ai, oi);
        else
            NewOutputDetected(entry);
    }
    sendGPULayout(1);
}

// Gives a newly found display a group of its own with one output, both named after the display.
// Without a match in the layout the name is empty and no adapter is passed; the modes are passed
// only if they were generated.
void TQOutputManager::NewOutputDetected(const TQDisplaySettingsOutputRef& entry)
{
    const unsigned int id = CreateNewOutputGroup(false, false);
    TQOutputGroup* g = GetOutputGroup(id);
    unsigned int ai = 0, oi = 0;
    const TQAdapterOutput* a = layout_ ? layout_->Find(entry->uniqueIdentifier, &ai, &oi) : nullptr;
    const std::string name = a ? TQText::EncodeUtf8(a->name) : std::string();
    g->SetName(name, true);
    g->CreateNewOutput(name, entry, a, static_cast<int>(ai), static_cast<int>(oi),
                       a && a->modesGenerated ? &a->modes : nullptr);
}

TQOutputGroup* TQOutputManager::GetOutputGroup(unsigned int id) const
{
    auto it = groups_.find(id);
    return it == groups_.end() ? nullptr : it->second;
}

void TQOutputManager::sendGroupManagement(int32_t kind, uint32_t target, uint32_t source, uint32_t output)
{
    GroupManagementNotifier::Data d;
    d.kind = kind;
    d.targetGroup = target;
    d.sourceGroup = source;
    d.outputId = output;
    groupManagementNotifier.NotifyObservers(&d);
}

// Returns the id really used, which callers must go by. Kind_Created goes out before the group has
// a name; a default name follows with its own notification.
unsigned int TQOutputManager::CreateNewOutputGroup(bool defaultName, bool draft)
{
    // Ids are unique among live objects: a drawn id in use is drawn again, a saved one renumbered.
    const unsigned int wanted = wantedGroupId_;
    // The wanted id counts for one call only. If it stayed set, the next ordinary group would ask
    // for the same id.
    wantedGroupId_ = 0;
    const unsigned int id = wanted ? IDService::ClaimID(wanted, L"Output group") : IDService::ClaimNewID();
    if (groups_.count(id))
        Log(L"Error during output group creation : ID already exists");
    groups_[id] = new TQOutputGroup(*this, id, draft);
    sendGroupManagement(GroupManagementNotifier::Kind_Created, id, 0, 0);
    if (defaultName)
    {
        std::string name;
        GenerateEmptyGroupName(name);
        groups_[id]->SetName(name, true);
    }
    return id;
}

// Picks the lowest free number: with "Draft Display 1" and "Draft Display 3" in use it gives
// "Draft Display 2". Groups flagged as removed still block their names, so one that is brought
// back does not clash.
void TQOutputManager::GenerateEmptyGroupName(std::string& name) const
{
    for (unsigned long n = 1;; ++n)
    {
        const std::string candidate = "Draft Display " + std::to_string(n);
        bool taken = false;
        for (const auto& [id, g] : groups_)
            taken |= g->GetName() == candidate;
        if (!taken)
        {
            name = candidate;
            return;
        }
    }
}

// Only sets or clears the flag; the group stays in groups_ and can be brought back, which
// observers see as Kind_Created. DestroyGroup is the second stage.
void TQOutputManager::RemoveGroup(bool removed, unsigned int id)
{
    TQOutputGroup* g = GetOutputGroup(id);
    if (!g)
        return;
    g->SetRemoved(removed);
    sendGroupManagement(
        removed ? GroupManagementNotifier::Kind_Removed : GroupManagementNotifier::Kind_Created, id, 0, 0);
}

// Sends no group notification of its own, so callers that want observers told run RemoveGroup
// first. The entry leaves the map before Destroy, so a lookup made meanwhile no longer finds the
// group.
void TQOutputManager::DestroyGroup(unsigned int id)
{
    auto it = groups_.find(id);
    if (it == groups_.end())
    {
        Log(L"Error try access to non-existing group");
        return;
    }
    TQOutputGroup* g = it->second;
    groups_.erase(it);
    g->Destroy();
    g->Release();
}

void TQOutputManager::DestroyAllGroups()
{
    for (auto& [id, g] : groups_)
        g->RemoveAllVirtualScreens(true);
    // Iterates over a copy because entries are erased on the way. RemoveGroup has to precede the
    // erase, as it finds the group by id.
    const auto snapshot = groups_;
    for (auto& [id, g] : snapshot)
    {
        RemoveGroup(true, id);
        groups_.erase(id);
        g->Destroy();
        g->Release();
    }
    groups_.clear();
}

// Makes a group with one output that belongs to no display; a drawn number written as text serves
// as its identifier. Without a layout or settings no output can be made, and the id of the empty
// group is returned.
unsigned int TQOutputManager::CreateDraftOutput()
{
    const unsigned int gid = CreateNewOutputGroup(true, true);
    TQOutputGroup* g = GetOutputGroup(gid);
    const std::string uid = std::to_string(IDService::Instance().GenerateNewID());
    TQOutput* o = CreateNewDisconnectedOutput("Draft OutPut", uid.c_str());
    if (!o)
        return gid;
    g->AttachOutput(o, false);
    g->SetGroupResolution(TQResolution{TQOutputGroup::DEFAULT_HRESOLUTION, TQOutputGroup::DEFAULT_VRESOLUTION,
                                       TQOutputGroup::DEFAULT_REFRESHRATE});
    g->Update(false);
    // The output was attached silently, so the notifications are sent by hand, after the
    // resolution and Update have settled the values they carry.
    for (int kind : {1, 2, 4, 5})
        g->sendGroupDisplaySettingsNotification({kind});
    for (int kind : {1, 4, 3})
    {
        TQOutputGroup::OutputManagementNotifier::Data d;
        d.kind = kind;
        d.groupId = gid;
        d.outputId = o->GetId();
        d.arrangementSize = g->GetScreenArrangement().size;
        d.arrangementIds = g->GetScreenArrangement().ids;
        // Kind 3 carries the group's name, the other two the output's.
        d.name = kind == 3 ? g->GetName() : o->GetName();
        g->outputManagementNotifier.NotifyObservers(&d);
    }
    // The group took its output's name in Update without a word: the tree row made with the
    // generated name ("Draft Display 1") would show a name the mapping never saves.
    g->SetName(g->GetName(), true);
    return gid;
}

// The new output is listed in the display settings but belongs to no group yet; the caller has to
// attach it.
TQOutput* TQOutputManager::CreateNewDisconnectedOutput(const std::string& name,
                                                       const char* uniqueIdentifierText,
                                                       unsigned int preferredId)
{
    if (!layout_ || !displaySettings_)
        return nullptr;
    auto entry = std::make_shared<TQDisplaySettingsOutput>();
    entry->uniqueIdentifier = uniqueIdentifierText ? uniqueIdentifierText : "";
    // Marked as a display so that RegenerateGPULayout looks its identifier up. If a display with
    // that identifier appears while the entry is still listed, the output is bound to it.
    entry->identifierKind = TQDisplaySettingsOutput::IdentifierKind_Display;
    const unsigned int id =
        preferredId ? IDService::ClaimID(preferredId, L"Output") : IDService::ClaimNewID();
    auto* o = new TQOutput(id, 0xFFFFFFFFu, name);
    o->SetDisplaySettingsOutput(entry);
    o->SetGPUAdapterOutput(nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu);
    displaySettings_->outputs.push_back(entry);
    return o;
}

// The out pointers are written only when true is returned.
bool TQOutputManager::GetGroupOwnerOutput(const char* uid, TQOutputGroup** group, TQOutput** output) const
{
    if (!uid)
        return false;
    for (const auto& [gid, g] : groups_)
        for (const auto& [oid, o] : g->GetOutputs())
            if (o->GetUniqueIdentifier() == uid)
            {
                *group = g;
                *output = o;
                return true;
            }
    return false;
}

void TQOutputManager::SetOutputGroupName(unsigned int id, const std::string& name)
{
    if (TQOutputGroup* g = GetOutputGroup(id))
        g->SetName(name, true);
    else
        Log(L"Error try access to non-existing group");
}

int TQOutputManager::SetOutputGroupResolution(unsigned int id, int width, int height, bool custom,
                                              unsigned int index)
{
    if (TQOutputGroup* g = GetOutputGroup(id))
        return g->SetGroupResolution(width, height, custom, index);
    Log(L"Error try access to non-existing group");
    return 0;
}

void TQOutputManager::SetOutputGroupScreenMode(unsigned int id, int mode)
{
    if (TQOutputGroup* g = GetOutputGroup(id))
        g->SetGroupScreenMode(mode);
    else
        Log(L"Error try access to non-existing group");
}

int TQOutputManager::SetOutputGroupEnable(unsigned int id, bool enable)
{
    if (TQOutputGroup* g = GetOutputGroup(id))
        return g->SetEnable(enable, true);
    Log(L"Error try access to non-existing group");
    return 0;
}

void TQOutputManager::SetScreenArrangement(unsigned int id, const ScreenArrangement& arrangement)
{
    if (TQOutputGroup* g = GetOutputGroup(id))
    {
        g->SetScreenArrangement(arrangement);
        // The arrangement affects the group's shape, so the virtual-screen outputs are told the
        // aspect ratio again.
        g->AspectRatioGroupHasChanged();
    }
}

void TQOutputManager::AspectRatioCanvasHasChanged()
{
    for (auto& [id, g] : groups_)
        g->AspectRatioCanvasHasChanged();
}

// Both groups are looked up before anything is detached, so an unknown target leaves the output
// where it was. The connection state is announced last, when observers already know the new group.
void TQOutputManager::OutputChangeGroup(unsigned int sourceGroup, unsigned int outputId,
                                        unsigned int targetGroup)
{
    TQOutputGroup* source = GetOutputGroup(sourceGroup);
    TQOutputGroup* target = GetOutputGroup(targetGroup);
    if (!source || !target)
        return;
    TQOutput* o = source->DetachOutput(outputId, true);
    if (!o)
        return;
    target->AttachOutput(o, true);
    source->Update(true);
    target->Update(true);
    sendGroupManagement(GroupManagementNotifier::Kind_OutputMoved, targetGroup, sourceGroup, outputId);
    o->NotifyConnectionState();
}

// Moves the pairs through a silent detach and attach, which carries the reference from one group
// to the other, and then sends a single Kind_Modified. A position past the end leaves a screen at
// the back, where attaching put it.
void TQOutputManager::VirtualScreenChangeGroup(unsigned int sourceGroup, std::list<unsigned int>& ids,
                                               unsigned int targetGroup, unsigned int firstPosition)
{
    TQOutputGroup* source = GetOutputGroup(sourceGroup);
    TQOutputGroup* target = GetOutputGroup(targetGroup);
    if (source && target)
    {
        unsigned int position = firstPosition;
        // Walking the list backwards while the position rises reverses it. With ids {4, 7, 9},
        // first position 0 and X already in the target, 9 goes to 0, 7 to 1 and 4 to 2, giving 9,
        // 7, 4, X. An id not found uses up no position.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        {
            TQVirtualScreenOutput* o = nullptr;
            TQVirtualScreenSampling* s = nullptr;
            source->DetachVirtualScreen(*it, &o, &s, false, false);
            if (!o)
                continue;
            target->AttachVirtualScreen(o, false);
            target->MoveVirtualScreenOutputZOrder(o->GetId(), static_cast<int>(position++), false);
        }
    }
    SendGroupModificationNotification(targetGroup, sourceGroup);
}

// Moves everything from a to b and fills both lists with what was moved, so that UnMergeGroups can
// undo it with the same arguments. Group a stays, empty. The lists are cleared first, so an early
// return reports nothing moved.
void TQOutputManager::MergeGroups(unsigned int a, unsigned int b, std::list<unsigned int>& virtualScreens,
                                  std::list<unsigned int>& outputs)
{
    virtualScreens.clear();
    outputs.clear();
    TQOutputGroup* ga = GetOutputGroup(a);
    TQOutputGroup* gb = GetOutputGroup(b);
    if (!ga || !gb || ga == gb)
        return;
    for (const auto& [id, o] : ga->GetVirtualScreenOutputs())
        virtualScreens.push_back(id);
    VirtualScreenChangeGroup(a, virtualScreens, b, 0);
    // DetachOutput changes the group's own collection, hence the copied ids.
    std::vector<unsigned int> ids;
    for (const auto& [id, o] : ga->GetOutputs())
        ids.push_back(id);
    for (unsigned int id : ids)
    {
        outputs.push_back(id);
        TQOutput* o = ga->DetachOutput(id, true);
        if (!o)
            continue;
        gb->AttachOutput(o, true);
        o->NotifyConnectionState();
        ga->Update(true);
        gb->Update(true);
        // The screens moved over before the outputs did, so they need the aspect ratio anew after
        // each output that joins.
        gb->AspectRatioGroupHasChanged();
        sendGroupManagement(GroupManagementNotifier::Kind_OutputMoved, b, a, id);
    }
}

void TQOutputManager::UnMergeGroups(unsigned int a, unsigned int b, std::list<unsigned int>& virtualScreens,
                                    std::list<unsigned int>& outputs)
{
    TQOutputGroup* ga = GetOutputGroup(a);
    TQOutputGroup* gb = GetOutputGroup(b);
    if (!ga || !gb || ga == gb)
        return;
    // The outputs return first, so that the screens, which take the aspect ratio of the group they
    // are attached to, meet group a with its outputs back in place.
    for (unsigned int id : outputs)
    {
        TQOutput* o = gb->DetachOutput(id, true);
        if (!o)
            continue;
        ga->AttachOutput(o, true);
        o->NotifyConnectionState();
        ga->Update(true);
        gb->Update(true);
        sendGroupManagement(GroupManagementNotifier::Kind_OutputMoved, a, b, id);
    }
    VirtualScreenChangeGroup(b, virtualScreens, a, 0);
}

void TQOutputManager::SendGroupModificationNotification(unsigned int a, unsigned int b)
{
    sendGroupManagement(GroupManagementNotifier::Kind_Modified, a, b, 0);
}

// Uses one kind for both halves of the pair. An unknown group gives -1; otherwise the result is
// the id of the output half.
int TQOutputManager::CreateNewVirtualScreen(unsigned int groupId, EVIRTSCREENTGEOMTYPE kind)
{
    TQOutputGroup* g = GetOutputGroup(groupId);
    if (!g)
    {
        Log(L"Invalid Output Group!");
        return -1;
    }
    return static_cast<int>(g->CreateAndInitVirtualScreen(kind, kind, true, 0, 0));
}

void TQOutputManager::DestroyVirtualScreen(unsigned int groupId, unsigned int id)
{
    if (TQOutputGroup* g = GetOutputGroup(groupId))
        g->DestroyVirtualScreen(id);
}

void TQOutputManager::RemoveVirtualScreen(bool removed, unsigned int groupId, unsigned int id)
{
    if (TQOutputGroup* g = GetOutputGroup(groupId))
        g->RemoveVirtualScreen(removed, id);
}

void TQOutputManager::RemoveVirtualScreens(bool removed,
                                           const std::map<unsigned int, std::vector<unsigned int>>& ids)
{
    for (const auto& [gid, list] : ids)
        if (TQOutputGroup* g = GetOutputGroup(gid))
            g->RemoveVirtualScreens(removed, list);
}

void TQOutputManager::RemoveAndDestroyAllVirtualScreens()
{
    for (auto& [id, g] : groups_)
        g->RemoveAndDestroyAllVirtualScreens();
}

// The list holds a reference of its own, given back by RemoveVirtualScreenSamplingZOrder, so a
// listed sampling stays alive independently of its group.
void TQOutputManager::AddVirtualScreenSamplingZOrder(TQVirtualScreenSampling* s)
{
    if (!s)
        return;
    samplingZOrder_.push_back(s);
    s->AddRef();
}

void TQOutputManager::RemoveVirtualScreenSamplingZOrder(TQVirtualScreenSampling* s)
{
    auto it = std::find(samplingZOrder_.begin(), samplingZOrder_.end(), s);
    if (it == samplingZOrder_.end())
        return;
    samplingZOrder_.erase(it);
    s->Release();
}

// Sorts the entries first and releases afterwards: group ids are read while every sampling is
// alive, and the list no longer holds the dropped ones when a release may destroy them. The kept
// ones stay in order.
void TQOutputManager::RemoveVirtualScreenSamplingZOrderOfGroup(const unsigned int& groupId)
{
    std::vector<TQVirtualScreenSampling*> kept, dropped;
    for (TQVirtualScreenSampling* s : samplingZOrder_)
        (s->GetGroupId() == groupId ? dropped : kept).push_back(s);
    samplingZOrder_ = kept;
    for (TQVirtualScreenSampling* s : dropped)
        s->Release();
}

void TQOutputManager::GenerateVirtualScreenName(std::string& name) const
{
    GenerateVirtualScreenNameWithID("Surface", name);
}

// Finds the lowest number not in use after the base. With "Surface 1", "Surface 2 left" and
// "Surface 4" present the result is "Surface 3". Looking at the samplings is enough for pairs made
// by the group, as both halves get the same name.
void TQOutputManager::GenerateVirtualScreenNameWithID(const std::string& base, std::string& name) const
{
    int n = 1;
    // Each taken number starts a new pass over the list. The search covers 1 to 255; if all are
    // taken, n leaves the loop as 256 and is used without a test.
    for (bool taken = true; taken && n <= 255;)
    {
        taken = false;
        for (const TQVirtualScreenSampling* s : samplingZOrder_)
        {
            // Screens flagged as removed do not block their number.
            if (s->IsRemoved())
                continue;
            const std::string& text = s->GetName();
            // The base literally, one blank or more, then a decimal number; anything may follow.
            if (text.compare(0, base.size(), base) != 0)
                continue;
            int value = 0;
            if (std::sscanf(text.c_str() + base.size(), " %d", &value) == 1 && value == n)
            {
                taken = true;
                break;
            }
        }
        if (taken)
            ++n;
    }
    name = base + " " + std::to_string(n);
}

// Keeps copies of copies from piling up suffixes. "Surface 1" gives the base "Surface 1 copy" and
// so "Surface 1 copy 1"; copying that finds "copy" as the second-to-last word, cuts the text after
// it and moves on to "Surface 1 copy 2". A blank source gives "copy 1".
void TQOutputManager::GenerateVirtualScreenCopyName(const std::string& source, std::string& name) const
{
    std::vector<std::string> words;
    std::istringstream in(source);
    for (std::string w; in >> w;)
        words.push_back(w);
    std::string base;
    if (words.empty())
        base = "copy";
    else
    {
        const std::string& secondToLast = words.size() >= 2 ? words[words.size() - 2] : words.back();
        if (secondToLast == "copy")
            base = source.substr(0, source.find("copy") + 4);
        else if (words.back() == "copy")
        {
            // A source that ends in "copy" is already a base; joining its words again leaves
            // single blanks between them.
            for (size_t i = 0; i < words.size(); ++i)
                base += (i ? " " : "") + words[i];
        }
        else
            base = source + " copy";
    }
    GenerateVirtualScreenNameWithID(base, name);
}

void TQOutputManager::sendGeneralOption(int32_t option, bool flag, float value)
{
    GeneralOptionsNotifier::Data d;
    d.option = option;
    d.flag = flag;
    d.value = value;
    generalOptionsNotifier.NotifyObservers(&d);
}

// The field is passed by reference so that one routine compares, stores and notifies for any
// option; an unchanged value sends nothing. Code 2 also carries the checker value, matching what
// SetCheckerOverlayValue sends.
void TQOutputManager::setOption(bool& field, bool value, int32_t code)
{
    if (field == value)
        return;
    field = value;
    sendGeneralOption(code, value, code == 2 ? checkerValue_ : 0.0f);
}

void TQOutputManager::SetCheckerOverlayValue(const float& value)
{
    if (value == checkerValue_)
        return;
    checkerValue_ = value;
    sendGeneralOption(2, checkerOverlay_, value);
}

void TQOutputManager::SetFullScreenMouse(const bool& on)
{
    // Tested here as well as in setOption, which does not report whether anything changed; without
    // it the editor would be called for an unchanged value too.
    if (fullScreenMouse_ == on)
        return;
    setOption(fullScreenMouse_, on, 8);
    if (outputEditor_)
        outputEditor_->EnableFullScreenMouse(on);
}

bool TQOutputManager::IsSamplingEditingCropModeEnabled() const
{
    return samplingEditor_ && samplingEditor_->IsCropModeEnabled();
}

void TQOutputManager::SetSamplingEditingCropMode(const bool& on)
{
    if (samplingEditor_)
        samplingEditor_->SetCropMode(on);
}

void TQOutputManager::saveContent(tinyxml2::XMLElement* e) const
{
    e->SetAttribute("VERSION", kFileVersion);
    tinyxml2::XMLElement* mapping = e->GetDocument()->NewElement("MAPPING");
    // Closed and removed groups are left out, and so are those with neither an output nor a
    // virtual screen. A group flagged as removed is thus lost on saving, although it could still
    // be brought back in memory.
    for (const auto& [id, g] : groups_)
        if (!g->IsClosed() && !g->IsRemoved() &&
            (g->GetOutputCount() > 0 || !g->GetVirtualScreenOutputs().empty()))
            g->Save(mapping);
    e->InsertEndChild(mapping);
}

bool TQOutputManager::restoreContent(const tinyxml2::XMLElement* e)
{
    // Each set made while restoring would regenerate the zones of all the sets before it: the zones
    // are regenerated once at the end instead, whatever the outcome.
    if (canvas_)
        canvas_->HoldRegeneration(true);
    const bool ok = restoreGroups(e);
    if (canvas_)
        canvas_->RegenerateHeldZones(true);
    // Sent only after a successful restore and after the held zones have been regenerated.
    if (ok)
        for (auto& [id, g] : groups_)
            g->sendGroupDisplaySettingsNotification(
                {TQOutputGroup::GroupDisplaySettingsNotifier::Kind_Enabled});
    return ok;
}

// Gathers the ID attributes of all elements below e, at any depth, but not that of e itself.
// Elements without a readable number are passed over.
void TQOutputManager::collectIds(const tinyxml2::XMLElement* e, std::set<unsigned int>& ids)
{
    for (const auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
    {
        unsigned int id = 0;
        if (c->QueryUnsignedAttribute("ID", &id) == tinyxml2::XML_SUCCESS)
            ids.insert(id);
        collectIds(c, ids);
    }
}

// The group's outputs move to a group of a fresh id with the same name, state and kind, and the group
// goes; its virtual screens went before.
void TQOutputManager::moveGroupAside(unsigned int id)
{
    TQOutputGroup* old = GetOutputGroup(id);
    if (!old)
        return;
    const unsigned int fresh = CreateNewOutputGroup(false, old->IsDraft());
    TQOutputGroup* g = GetOutputGroup(fresh);
    g->SetName(old->GetName(), true);
    // OutputChangeGroup takes outputs out of the old group, so the ids are copied before the moves
    // begin.
    std::vector<unsigned int> outputs;
    for (const auto& [oid, o] : old->GetOutputs())
        outputs.push_back(oid);
    for (unsigned int oid : outputs)
        OutputChangeGroup(id, oid, fresh);
    g->SetEnable(old->GetDisplayInfo().enabled, true);
    // RemoveGroup is what tells observers; DestroyGroup sends no group notification.
    RemoveGroup(true, id);
    DestroyGroup(id);
}

// Works in stages: clear the virtual screens, check the file, free the ids it uses, create its
// groups, then prune. The clearing precedes the checks, so even a rejected file leaves the manager
// without its former virtual screens. Restores can test a mapping beforehand.
bool TQOutputManager::restoreGroups(const tinyxml2::XMLElement* e)
{
    RemoveAndDestroyAllVirtualScreens();
    // The editors may still have a screen or group selected that belongs to the old state, so both
    // selections are reset.
    if (samplingEditor_)
        samplingEditor_->SetCurrentVirtualScreenSampling(kNoId, kNoId, false);
    if (outputEditor_)
        outputEditor_->SetCurrentOutputGroup(kNoId);
    int version = 0;
    if (!restoreAttribute(e, "VERSION", version, true))
        return false;
    // Recorded before the test below, so a version that is too new is stored as well. Older
    // versions are let through.
    restoredVersion_ = version;
    if (version > kFileVersion)
    {
        Log(L"file format too new");
        return false;
    }
    // The sets of all groups in all mappings are added up before any group is created, so a file
    // over the limit builds no objects. A count equal to the limit is accepted.
    size_t sets = 0;
    for (const auto* mapping = e->FirstChildElement("MAPPING"); mapping;
         mapping = mapping->NextSiblingElement("MAPPING"))
        for (const auto* ge = mapping->FirstChildElement("OUTPUT_GROUP"); ge;
             ge = ge->NextSiblingElement("OUTPUT_GROUP"))
            for (const auto* set = ge->FirstChildElement("VIRTUAL_SCREEN_SET"); set;
                 set = set->NextSiblingElement("VIRTUAL_SCREEN_SET"))
                ++sets;
    if (sets > kMaxVirtualScreenSets)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"the mapping holds %zu virtual-screen sets, more than %zu", sets,
                       kMaxVirtualScreenSets);
        return false;
    }
    // The file's objects keep the ids it holds: fresh ids made meanwhile leave them alone (the
    // generator may draw a freed id again), and the groups of the document being replaced that hold
    // one of them (the same mapping read again, an import of it) give it up first.
    std::set<unsigned int> fileIds;
    collectIds(e, fileIds);
    const IDService::Reservation reserved(fileIds);
    // moveGroupAside adds and erases groups, so the loop runs over a copy.
    const auto before = groups_;
    for (const auto& [id, g] : before)
        if (reserved.Holds(id))
            moveGroupAside(id);
    for (const auto* mapping = e->FirstChildElement("MAPPING"); mapping;
         mapping = mapping->NextSiblingElement("MAPPING"))
        for (const auto* ge = mapping->FirstChildElement("OUTPUT_GROUP"); ge;
             ge = ge->NextSiblingElement("OUTPUT_GROUP"))
        {
            unsigned int savedId = 0;
            ge->QueryUnsignedAttribute("ID", &savedId);
            // CreateNewOutputGroup picks this up and resets it. A group without a readable ID
            // leaves it at 0 and gets a fresh id.
            wantedGroupId_ = savedId;
            const unsigned int id = CreateNewOutputGroup(false, false);
            // A failure ends the restore at once; groups already created stay, and the pruning
            // below is not reached.
            if (!GetOutputGroup(id)->Restore(ge))
                return false;
        }
    // Covers the groups from before the restore too. A group goes if it has no outputs and is not
    // a draft, or if none of its outputs is connected and it has no virtual screens. So an
    // unconnected group with a screen stays, while an unconnected draft without one goes.
    const auto snapshot = groups_;
    for (const auto& [id, g] : snapshot)
        if ((g->GetOutputCount() == 0 && !g->IsDraft()) ||
            (!g->AreSomeOutputsConnectedToDisplays() && g->GetVirtualScreenOutputs().empty()))
        {
            RemoveGroup(true, id);
            DestroyGroup(id);
        }
    return true;
}

} // namespace TQ
