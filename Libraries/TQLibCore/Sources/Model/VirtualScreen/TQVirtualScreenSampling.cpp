/*
 * Implements the sampling half of a pair, which attaches itself to its output on construction.
 * Each change of shape recalculates the bounding box and then has the output refresh its texture
 * coordinates, whether or not observers are notified. Records carry the output's id first and this
 * side's id second. Common parameters are borrowed from the output, so they are unavailable once
 * the two are separated.
 */
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"

#include "Model/TQOutputGroup.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/VSManagementNotifier.h"

#include <tinyxml2.h>

#include <cstring>

namespace TQ
{

// Both directions of the link are made here: this side takes a reference on the output, and the
// output takes one on this side. The render zone starts with the group's resolution, overlap
// included, for both sizes.
TQVirtualScreenSampling::TQVirtualScreenSampling(TQOutputGroup& group, uint32_t id, EVIRTSCREENTGEOMTYPE kind,
                                                 const GPU::Vector2DF& aspect, VSManagementNotifier& notifier,
                                                 TQVirtualScreenOutput& output,
                                                 VirtScreenGridNotifier& gridNotifier)
    : TQVirtualScreen(group, id, EGRAPHVIRTSCREENTYPE_SAMPLING, kind, aspect, notifier, gridNotifier),
      parent_(&output)
{
    output.AddRef();
    const GPU::Vector2DI size = group.GetGroupResolutionWithOverlap();
    renderZone_.renderSourceSize = size;
    renderZone_.renderSize = size;
    output.AddSamplingVirtualScreen(this);
    ChangeGeometryModifier(kind, true);
}

TQVirtualScreenSampling::~TQVirtualScreenSampling()
{
    Destroy();
}

void TQVirtualScreenSampling::Create()
{
    if (geometry_)
        geometry_->Reconstruct(nullptr);
    RecalcAABB();
}

void TQVirtualScreenSampling::Destroy()
{
    TQVirtualScreen::Destroy();
    // The parent is cleared first so that nothing reached from here finds the old link. The output
    // then drops its reference to this side, and the reference held on the output goes last, which
    // keeps p valid for the call before it.
    if (TQVirtualScreenOutput* p = parent_)
    {
        parent_ = nullptr;
        p->RemoveSamplingVirtualScreen();
        p->Release();
    }
}

uint32_t TQVirtualScreenSampling::parentId() const
{
    return parent_ ? parent_->GetId() : kNoId;
}

void TQVirtualScreenSampling::parentUpdated()
{
    if (parent_)
        parent_->VirtualScreenSamplingHasBeenUpdated();
}

// The notify flag is ignored: the output's SetName sends the one record for the pair.
void TQVirtualScreenSampling::SetName(const std::string& name, bool)
{
    storeName(name);
}

void TQVirtualScreenSampling::SetVisible(bool visible, bool notify)
{
    visible_ = visible;
    if (notify)
        this->notify(VSManagementNotifier::Kind_SamplingVisibility, parentId(), id_);
}

void TQVirtualScreenSampling::SetLocked(bool locked, bool notify)
{
    locked_ = locked;
    if (notify)
        this->notify(VSManagementNotifier::Kind_SamplingLock, parentId(), id_);
}

void TQVirtualScreenSampling::Reconstruct(bool notify)
{
    // Where the output passes its partner's geometry, this side passes null.
    if (geometry_)
        geometry_->Reconstruct(nullptr);
    RecalcAABB();
    // Must follow the geometry change, because the output reads this side's geometry to compute
    // its texture coordinates.
    parentUpdated();
    if (notify)
        this->notify(VSManagementNotifier::Kind_SamplingReshaped, parentId(), id_);
}

void TQVirtualScreenSampling::Move(const GPU::Vector2DF& delta, bool notify)
{
    if (geometry_)
        geometry_->Move(delta);
    RecalcAABB();
    parentUpdated();
    if (notify)
        this->notify(VSManagementNotifier::Kind_SamplingReshaped, parentId(), id_);
}

void TQVirtualScreenSampling::Resize(const GPU::Rectangle& box, bool notify)
{
    if (geometry_)
        geometry_->Resize(aabb_, box);
    RecalcAABB();
    parentUpdated();
    if (notify)
        this->notify(VSManagementNotifier::Kind_SamplingReshaped, parentId(), id_);
}

TQVirtualScreenCommonParameters* TQVirtualScreenSampling::GetCommonParameters()
{
    return parent_ ? parent_->GetCommonParameters() : nullptr;
}

// The new parent gains its reference before the old one loses its own, so passing the current
// parent again cannot bring its count to zero in between.
void TQVirtualScreenSampling::SetVSOutputParent(TQVirtualScreenOutput* output)
{
    TQVirtualScreenOutput* old = parent_;
    parent_ = output;
    if (parent_)
        parent_->AddRef();
    if (old)
        old->Release();
}

void TQVirtualScreenSampling::SetRenderZoneInfo(const STQVirtualScreenSamplingRenderZoneInfo& info, bool bump)
{
    // Identical bytes leave both the stored values and the revision alone.
    if (std::memcmp(&info, &renderZone_, sizeof info) == 0)
        return;
    renderZone_ = info;
    if (bump)
        ++renderZoneRevision_;
}

void TQVirtualScreenSampling::saveContent(tinyxml2::XMLElement* e) const
{
    e->SetAttribute("TYPE", "Sampling");
    saveCommon(e);
}

bool TQVirtualScreenSampling::restoreContent(const tinyxml2::XMLElement* e)
{
    return restoreCommon(e);
}

} // namespace TQ
