// The virtual-screen pairs of an output group: creation, attaching, two-stage removal, cloning and
// the z-order.
#include "Model/TQOutputGroup.h"

#include "LibBase/System/Debug/TQLog.h"
#include "Model/IDService.h"
#include "Model/TQCanvas.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include <tinyxml2.h>

#include <algorithm>

namespace TQ
{

namespace
{

void Log(const wchar_t* text)
{
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", text);
}

} // namespace

// The two lists run in parallel: samplings[i] is the partner of outputs[i], or kNoId where no
// partner is reported, so a caller has to fill both to the same length.
void TQOutputGroup::sendVSManagement(int32_t kind, const std::vector<uint32_t>& outputs,
                                     const std::vector<uint32_t>& samplings)
{
    VSManagementNotifier::Data d(kind, id_);
    d.outputIds = outputs;
    d.samplingIds = samplings;
    vsManagementNotifier.NotifyObservers(&d);
}

// Builds a linked pair but enters it in no map or z-order; the caller does that with
// AttachVirtualScreen. Both out pointers are written unconditionally, so neither may be null.
void TQOutputGroup::CreateVirtualScreen(EVIRTSCREENTGEOMTYPE outputKind, EVIRTSCREENTGEOMTYPE samplingKind,
                                        TQVirtualScreenOutput** output, TQVirtualScreenSampling** sampling,
                                        unsigned int outputId, unsigned int samplingId)
{
    TQLog::UserLog(__FILE__, __LINE__, L"Creating new Virtual Screens (VsSampling : %ld , VsOutput : l%d)",
                   static_cast<long>(samplingId), static_cast<int>(outputId));
    // Ids read from a file are kept unless a live object already has one; drawn ids are always fresh.
    if (outputId != 0 || samplingId != 0)
    {
        // One non-zero id is enough to come here, so the other may be passed on as 0. The ids that
        // come back are the ones used from here on, and they can differ from the ids asked for.
        outputId = IDService::ClaimID(outputId, L"Output virtual screen");
        samplingId = IDService::ClaimID(samplingId, L"Sampling virtual screen");
    }
    else
    {
        outputId = IDService::ClaimNewID();
        samplingId = IDService::ClaimNewID();
    }
    // The output comes first because the sampling's constructor takes a reference to it;
    // AddSamplingVirtualScreen adds the link the other way, and both stand before either Create
    // runs. The output starts with the group's aspect ratio including overlap, the sampling with
    // the plain one.
    const GPU::Vector2DF aspect = GetGroupAspectRatioWithOverlap();
    auto* o =
        new TQVirtualScreenOutput(*this, outputId, outputKind, aspect, vsManagementNotifier, gridNotifier);
    auto* s = new TQVirtualScreenSampling(*this, samplingId, samplingKind, GetGroupAspectRatio(),
                                          vsManagementNotifier, *o, gridNotifier);
    o->AddSamplingVirtualScreen(s);
    s->Create();
    o->Create();
    *output = o;
    *sampling = s;
}

// Attaching is silent here so that Kind_Added goes out once, when both halves already carry their
// name. A caller adding several pairs can pass regenerate as false and regenerate the zones once
// afterwards.
unsigned int TQOutputGroup::CreateAndInitVirtualScreen(EVIRTSCREENTGEOMTYPE outputKind,
                                                       EVIRTSCREENTGEOMTYPE samplingKind, bool regenerate,
                                                       unsigned int outputId, unsigned int samplingId,
                                                       const char* givenName)
{
    TQVirtualScreenOutput* o = nullptr;
    TQVirtualScreenSampling* s = nullptr;
    CreateVirtualScreen(outputKind, samplingKind, &o, &s, outputId, samplingId);
    AttachVirtualScreen(o, false);
    // A given name spares the search for a free default one, which looks at every screen.
    std::string name = givenName ? givenName : "";
    if (manager_ && !givenName)
        manager_->GenerateVirtualScreenName(name);
    s->SetName(name, false);
    o->SetName(name, false);
    sendVSManagement(VSManagementNotifier::Kind_Added, {o->GetId()}, {s->GetId()});
    if (regenerate)
        regenerateZones(true);
    return o->GetId();
}

void TQOutputGroup::AttachVirtualScreen(TQVirtualScreenOutput* o, bool notify)
{
    if (!o)
        return;
    // The map entry takes over the reference the object was created with, while the z-order adds
    // its own. An attached output therefore holds two, and DestroyVirtualScreen gives both back,
    // one of them through eraseFromZOrder.
    vsOutputs_[o->GetId()] = o;
    o->AddRef();
    zOrder_.push_back(o);
    TQVirtualScreenSampling* s = o->GetSamplingVirtualScreen();
    if (s)
    {
        // The sampling's map entry also stands for its creation reference; the manager's list
        // takes a further one for itself.
        vsSamplings_[s->GetId()] = s;
        if (manager_)
            manager_->AddVirtualScreenSamplingZOrder(s);
    }
    // A pair moved over from another group comes through here; CreateVirtualScreen already builds
    // new pairs with this group. The group is switched before the new aspect ratio is passed on.
    if (o->GetGroup() != this)
    {
        o->ModifyOutputGroup(*this);
        o->AspectRatioHasChanged(GetGroupAspectRatioWithOverlap(), false);
        if (s)
        {
            s->ModifyOutputGroup(*this);
            s->AspectRatioHasChanged(GetGroupAspectRatioWithOverlap(), false);
        }
    }
    if (notify)
    {
        sendVSManagement(VSManagementNotifier::Kind_Added, {o->GetId()}, {s ? s->GetId() : kNoId});
        regenerateZones(true);
    }
}

// The reference is released only if the entry was found, so a second call for the same output
// cannot release it twice.
void TQOutputGroup::eraseFromZOrder(TQVirtualScreenOutput* o)
{
    auto it = std::find(zOrder_.begin(), zOrder_.end(), o);
    if (it != zOrder_.end())
    {
        zOrder_.erase(it);
        o->Release();
    }
}

// Takes the pair out of the group without destroying it: the map's reference is not released but
// goes to the caller with the pointer, ready for another group's AttachVirtualScreen. For an
// unknown id the out pointers stay untouched, so callers set them to null first and test them
// afterwards.
void TQOutputGroup::DetachVirtualScreen(unsigned int id, TQVirtualScreenOutput** output,
                                        TQVirtualScreenSampling** sampling, bool remove, bool notify)
{
    auto it = vsOutputs_.find(id);
    if (it == vsOutputs_.end() || !it->second)
    {
        Log(L"Error : wrong surfaceID in Detach function");
        return;
    }
    TQVirtualScreenOutput* o = it->second;
    // Has to happen while the map still holds the entry, since RemoveVirtualScreen looks the
    // output up by id. That call sends its own Kind_Removed, whatever notify says.
    if (remove && !o->IsRemoved())
        RemoveVirtualScreen(true, id);
    eraseFromZOrder(o);
    TQVirtualScreenSampling* s = o->GetSamplingVirtualScreen();
    if (s)
    {
        if (manager_)
            manager_->RemoveVirtualScreenSamplingZOrder(s);
        vsSamplings_.erase(s->GetId());
    }
    vsOutputs_.erase(id);
    if (output)
        *output = o;
    if (sampling)
        *sampling = s;
    if (remove)
        regenerateZones(notify);
    if (notify)
        sendVSManagement(VSManagementNotifier::Kind_Detached, {id}, {s ? s->GetId() : kNoId});
}

// The first removal stage and its undo: only the flag changes, and the pair stays in the maps and
// the z-order. Bringing it back is announced as Kind_Added. The notification also goes out when
// the id is unknown or the flag already had this value; the partner is then kNoId and no zones are
// regenerated.
void TQOutputGroup::RemoveVirtualScreen(bool removed, unsigned int id)
{
    auto it = vsOutputs_.find(id);
    uint32_t partner = kNoId;
    if (it == vsOutputs_.end() || !it->second)
        Log(L"Error : try to remove a surface that doesn't exist!");
    else if (it->second->IsRemoved() != removed)
    {
        it->second->Remove(removed);
        if (it->second->GetSamplingVirtualScreen())
            partner = it->second->GetSamplingVirtualScreen()->GetId();
        regenerateZones(true);
    }
    sendVSManagement(removed ? VSManagementNotifier::Kind_Removed : VSManagementNotifier::Kind_Added, {id},
                     {partner});
}

// Does the work of RemoveVirtualScreen for a batch with one regeneration and one notification.
// Unknown ids are skipped and logged once. Removing {5, 9, 7}, with 9 unknown and 7 already
// removed, reports outputs {5, 7} and samplings {partner of 5, kNoId}.
void TQOutputGroup::RemoveVirtualScreens(bool removed, const std::vector<unsigned int>& ids)
{
    std::vector<uint32_t> outputs, samplings;
    bool logged = false;
    for (unsigned int id : ids)
    {
        auto it = vsOutputs_.find(id);
        if (it == vsOutputs_.end() || !it->second)
        {
            if (!logged)
                Log(L"Error : try to remove a surface that doesn't exist!");
            logged = true;
            continue;
        }
        uint32_t partner = kNoId;
        if (it->second->IsRemoved() != removed)
        {
            it->second->Remove(removed);
            if (it->second->GetSamplingVirtualScreen())
                partner = it->second->GetSamplingVirtualScreen()->GetId();
        }
        outputs.push_back(id);
        samplings.push_back(partner);
    }
    regenerateZones(true);
    sendVSManagement(removed ? VSManagementNotifier::Kind_Removed : VSManagementNotifier::Kind_Added, outputs,
                     samplings);
}

void TQOutputGroup::RemoveAllVirtualScreens(bool removed)
{
    // The ids are copied because each call below runs observers, and a change they make to the map
    // must not upset the iteration.
    std::vector<unsigned int> ids;
    for (const auto& [id, o] : vsOutputs_)
        ids.push_back(id);
    for (unsigned int id : ids)
        RemoveVirtualScreen(removed, id);
}

// The second stage: unlinks the pair and gives up the group's references. The removed flag is not
// tested, so a pair that skipped the first stage is destroyed as well.
void TQOutputGroup::DestroyVirtualScreen(unsigned int id)
{
    uint32_t partner = kNoId;
    auto it = vsOutputs_.find(id);
    if (it != vsOutputs_.end() && it->second)
    {
        TQVirtualScreenOutput* o = it->second;
        eraseFromZOrder(o);
        // The sampling goes before the output it was built with a reference to, and its id is read
        // while it still exists. The manager's list drops its reference first, then Release gives
        // back the one the map stood for.
        if (TQVirtualScreenSampling* s = o->GetSamplingVirtualScreen())
        {
            partner = s->GetId();
            if (manager_)
                manager_->RemoveVirtualScreenSamplingZOrder(s);
            vsSamplings_.erase(s->GetId());
            s->Destroy();
            s->Release();
        }
        vsOutputs_.erase(it);
        o->Destroy();
        o->Release();
    }
    sendVSManagement(VSManagementNotifier::Kind_Detached, {id}, {partner});
    regenerateZones(true);
}

void TQOutputGroup::RemoveAndDestroyAllVirtualScreens()
{
    // A copy is needed here because DestroyVirtualScreen erases from the map being walked.
    std::vector<unsigned int> ids;
    for (const auto& [id, o] : vsOutputs_)
        ids.push_back(id);
    for (unsigned int id : ids)
    {
        RemoveVirtualScreen(true, id);
        DestroyVirtualScreen(id);
    }
}

// Copies the settings by saving the source to XML in memory and restoring the new pair from it.
// Like CreateVirtualScreen it leaves attaching to the caller. If the source or its sampling is
// missing, the out pointers are not written.
void TQOutputGroup::CloneVirtualScreenOutput(unsigned int id, TQVirtualScreenOutput** output,
                                             TQVirtualScreenSampling** sampling)
{
    TQVirtualScreenOutput* source = GetVirtualScreenOutput(id);
    if (!source || !source->GetSamplingVirtualScreen())
        return;
    TQVirtualScreenSampling* sourceSampling = source->GetSamplingVirtualScreen();
    TQVirtualScreenOutput* o = nullptr;
    TQVirtualScreenSampling* s = nullptr;
    CreateVirtualScreen(source->GetKind(), sourceSampling->GetKind(), &o, &s, 0, 0);
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* outputData = doc.NewElement("VSOUTPUTDATA");
    tinyxml2::XMLElement* samplingData = doc.NewElement("VSAMPLINGDATA");
    doc.InsertEndChild(outputData);
    doc.InsertEndChild(samplingData);
    source->Save(outputData);
    sourceSampling->Save(samplingData);
    // Save puts its data in a child element, and Restore takes that child, not the wrapper. A
    // failed Restore is only logged, and the pair is still handed out.
    if (outputData->FirstChildElement() && samplingData->FirstChildElement())
    {
        if (!o->Restore(outputData->FirstChildElement()))
            Log(L"Failed to clone");
        if (!s->Restore(samplingData->FirstChildElement()))
            Log(L"Failed to clone");
    }
    std::string name;
    if (manager_)
        manager_->GenerateVirtualScreenCopyName(source->GetName(), name);
    // Naming comes after Restore, so a name that arrived with the copied data gives way to the
    // generated one.
    o->SetName(name, false);
    s->SetName(name, false);
    *output = o;
    *sampling = s;
}

unsigned int TQOutputGroup::CloneAndInitVirtualScreenOutput(unsigned int id)
{
    TQVirtualScreenOutput* o = nullptr;
    TQVirtualScreenSampling* s = nullptr;
    CloneVirtualScreenOutput(id, &o, &s);
    if (!o)
        return kNoId;
    AttachVirtualScreen(o, false);
    sendVSManagement(VSManagementNotifier::Kind_Added, {o->GetId()}, {s->GetId()});
    regenerateZones(true);
    return o->GetId();
}

TQVirtualScreenOutput* TQOutputGroup::GetVirtualScreenOutput(const unsigned int& id) const
{
    auto it = vsOutputs_.find(id);
    return it == vsOutputs_.end() ? nullptr : it->second;
}

TQVirtualScreenSampling* TQOutputGroup::GetVirtualScreenSampling(const unsigned int& id) const
{
    auto it = vsSamplings_.find(id);
    return it == vsSamplings_.end() ? nullptr : it->second;
}

// Accepts the id of either half of a pair; outputs are searched first.
TQVirtualScreen* TQOutputGroup::GetVirtualScreen(const unsigned int& id) const
{
    if (TQVirtualScreenOutput* o = GetVirtualScreenOutput(id))
        return o;
    return GetVirtualScreenSampling(id);
}

unsigned int TQOutputGroup::GetNonRemovedVirtualScreenOutputCount() const
{
    unsigned int n = 0;
    for (const auto& [id, o] : vsOutputs_)
        n += o->IsRemoved() ? 0 : 1;
    return n;
}

void TQOutputGroup::SetVirtualScreensUseHighQualityRendering(unsigned int id, bool on)
{
    if (TQVirtualScreen* vs = GetVirtualScreen(id))
        vs->SetUseHighQualityRendering(on);
    regenerateZones(true);
}

// The position is an index into the list as it stands after the move. Moving A to 2 in [A, B, C,
// D] first leaves [B, C, D], then gives [B, C, A, D]. Out-of-range positions and unknown ids
// change nothing. The pointer only changes place, so the z-order's reference needs no adjusting.
void TQOutputGroup::MoveVirtualScreenOutputZOrder(const unsigned int& id, int position, bool notify)
{
    const int current = GetVirtualScreenOutputZOrderIdx(id);
    if (position < 0 || position >= static_cast<int>(zOrder_.size()) || current < 0 || current == position)
        return;
    TQVirtualScreenOutput* o = zOrder_[static_cast<size_t>(current)];
    zOrder_.erase(zOrder_.begin() + current);
    zOrder_.insert(zOrder_.begin() + position, o);
    if (notify)
        sendVSManagement(VSManagementNotifier::Kind_ZOrderMoved, {id}, {kNoId});
}

int TQOutputGroup::GetVirtualScreenOutputZOrderIdx(unsigned int id) const
{
    for (size_t i = 0; i < zOrder_.size(); ++i)
        if (zOrder_[i]->GetId() == id)
            return static_cast<int>(i);
    return -1;
}

void TQOutputGroup::ForceResyncGraphZOrderList()
{
    sendVSManagement(VSManagementNotifier::Kind_ZOrderResync, {0}, {0});
}

// Reaches the outputs only; the samplings get their change through AspectRatioCanvasHasChanged.
void TQOutputGroup::AspectRatioGroupHasChanged()
{
    const GPU::Vector2DF aspect = GetGroupAspectRatioWithOverlap();
    for (auto& [id, o] : vsOutputs_)
        o->AspectRatioHasChanged(aspect, true);
}

void TQOutputGroup::AspectRatioCanvasHasChanged()
{
    const GPU::Vector2DF aspect = GetGroupAspectRatioWithOverlap();
    for (auto& [id, s] : vsSamplings_)
        s->AspectRatioHasChanged(aspect, true);
}

} // namespace TQ
