/*
 * Keeps the output half of a pair of virtual screens in step with its sampling half and holds the
 * output's mask settings. Name, visibility and lock are passed on to the partner with its own
 * notification switched off, so one record speaks for both. Shape changes go to the geometry
 * object first, then the bounding box is recalculated and observers are told on request. Output
 * and sampling each hold a reference to the other, so Destroy has to cut both links. Mask and
 * render zone changes also raise revision counters that readers can compare.
 */
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"

#include "Model/TQCanvas.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQText.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VirtualScreen/VSManagementNotifier.h"
#include "Model/VisualSources/TQSource.h"

#include <tinyxml2.h>

#include <cstring>

namespace TQ
{

TQVirtualScreenOutput::TQVirtualScreenOutput(TQOutputGroup& group, uint32_t id, EVIRTSCREENTGEOMTYPE kind,
                                             const GPU::Vector2DF& aspect, VSManagementNotifier& notifier,
                                             VirtScreenGridNotifier& gridNotifier)
    : TQVirtualScreen(group, id, EGRAPHVIRTSCREENTYPE_OUTPUT, kind, aspect, notifier, gridNotifier)
{
    ChangeGeometryModifier(kind, true);
    common_ = std::make_unique<TQVirtualScreenCommonParameters>();
}

// Marks the pair as removed unless Remove already did so, then lets Destroy drop whatever is still
// held.
TQVirtualScreenOutput::~TQVirtualScreenOutput()
{
    if (!removed_)
    {
        removed_ = true;
        if (partner_)
            partner_->Remove(true);
    }
    Destroy();
}

// The output takes its first shape from the sampling geometry, so the partner must be attached by
// then. Without one the geometry is left alone, whereas Reconstruct would rebuild it from null.
void TQVirtualScreenOutput::Create()
{
    if (partner_ && geometry_)
        geometry_->Reconstruct(partner_->GetGeometry());
    RecalcAABB();
}

void TQVirtualScreenOutput::Destroy()
{
    TQVirtualScreen::Destroy();
    // The sampling side must forget its parent before its own reference is released below. Its
    // Destroy then finds no parent and does not call back into this object. This call also gives
    // up the reference the sampling holds on this output.
    if (partner_)
        partner_->SetVSOutputParent(nullptr);
    if (maskSource_)
    {
        maskSource_->Release();
        maskSource_ = nullptr;
    }
    RemoveSamplingVirtualScreen();
    common_.reset();
}

void TQVirtualScreenOutput::Remove(bool removed)
{
    removed_ = removed;
    if (partner_)
        partner_->Remove(removed);
}

// When storeName returns false, the partner, the observers and the canvas hear nothing.
void TQVirtualScreenOutput::SetName(const std::string& name, bool notify)
{
    if (!storeName(name))
        return;
    if (partner_)
        partner_->SetName(name_, false);
    if (notify)
    {
        const uint32_t partnerId = partner_ ? partner_->GetId() : kNoId;
        this->notify(VSManagementNotifier::Kind_Name, id_, partnerId);
        // The canvas is given the sampling side's id, not this output's, and kNoId when there is
        // no partner.
        if (group_ && group_->GetCanvas())
            group_->GetCanvas()->VirtualScreenNameChanged(partnerId, name_);
    }
}

void TQVirtualScreenOutput::ModifyOutputGroup(TQOutputGroup& group)
{
    TQVirtualScreen::ModifyOutputGroup(group);
    aspect_ = group.GetGroupAspectRatioWithOverlap();
}

// There is no check for an unchanged value, so repeating the same state with notify set sends
// another record.
void TQVirtualScreenOutput::SetVisible(bool visible, bool notify)
{
    visible_ = visible;
    if (partner_)
        partner_->SetVisible(visible, false);
    if (notify)
        this->notify(VSManagementNotifier::Kind_OutputVisibility, id_, partner_ ? partner_->GetId() : kNoId);
}

void TQVirtualScreenOutput::SetLocked(bool locked, bool notify)
{
    locked_ = locked;
    if (partner_)
        partner_->SetLocked(locked, false);
    if (notify)
        this->notify(VSManagementNotifier::Kind_OutputLock, id_, partner_ ? partner_->GetId() : kNoId);
}

void TQVirtualScreenOutput::Reconstruct(bool notify)
{
    if (geometry_)
        geometry_->Reconstruct(partner_ ? partner_->GetGeometry() : nullptr);
    RecalcAABB();
    if (notify)
        this->notify(VSManagementNotifier::Kind_OutputReshaped, id_, kNoId);
}

void TQVirtualScreenOutput::Move(const GPU::Vector2DF& delta, bool notify)
{
    if (geometry_)
        geometry_->Move(delta);
    RecalcAABB();
    if (notify)
        this->notify(VSManagementNotifier::Kind_OutputReshaped, id_, kNoId);
}

void TQVirtualScreenOutput::Resize(const GPU::Rectangle& box, bool notify)
{
    // The geometry needs the old bounding box next to the new one, so aabb_ may only be
    // recalculated afterwards.
    if (geometry_)
        geometry_->Resize(aabb_, box);
    RecalcAABB();
    if (notify)
        this->notify(VSManagementNotifier::Kind_OutputReshaped, id_, kNoId);
}

void TQVirtualScreenOutput::AddSamplingVirtualScreen(TQVirtualScreenSampling* sampling)
{
    // Attaching the current partner again must not take a second reference, because only one is
    // ever released.
    if (sampling == partner_)
        return;
    TQVirtualScreenSampling* old = partner_;
    partner_ = sampling;
    if (partner_)
        partner_->AddRef();
    if (old)
        old->Release();
}

void TQVirtualScreenOutput::RemoveSamplingVirtualScreen()
{
    // The member is cleared before the release because the sampling's Destroy can call this method
    // again; it then finds null and does not release twice.
    TQVirtualScreenSampling* old = partner_;
    partner_ = nullptr;
    if (old)
        old->Release();
}

// Called by the sampling side after it was rebuilt, moved or resized. Only the texture coordinates
// follow; the shape on the canvas stays, and no record is sent from here.
void TQVirtualScreenOutput::VirtualScreenSamplingHasBeenUpdated()
{
    if (partner_ && geometry_)
        geometry_->UpdateTextureCoords(partner_->GetGeometry());
}

// Here o is the shift of the bounding box and g its growth. Boxes 0, 1 and 2 lie on the minimum y
// edge, 4, 5 and 6 on the maximum y edge; 0, 6 and 7 touch the minimum x edge. Dragging a minimum
// edge shifts the box by d and shrinks it by the same amount, so the opposite edge stays in place.
void TQVirtualScreenOutput::Size(const GPU::Vector2DF& d, int box, bool notify)
{
    GPU::Vector2DF o(0.0f, 0.0f), g(d.x, d.y);
    switch (box)
    {
    case 0:
        o = d, g = GPU::Vector2DF(-d.x, -d.y);
        break;
    case 1:
        o = GPU::Vector2DF(0.0f, d.y), g = GPU::Vector2DF(0.0f, -d.y);
        break;
    case 2:
        o = GPU::Vector2DF(0.0f, d.y), g = GPU::Vector2DF(d.x, -d.y);
        break;
    case 3:
        g = GPU::Vector2DF(d.x, 0.0f);
        break;
    case 5:
        g = GPU::Vector2DF(0.0f, d.y);
        break;
    case 6:
        o = GPU::Vector2DF(d.x, 0.0f), g = GPU::Vector2DF(-d.x, d.y);
        break;
    case 7:
        o = GPU::Vector2DF(d.x, 0.0f), g = GPU::Vector2DF(-d.x, 0.0f);
        break;
    // Box 4, the corner at maximum x and y, keeps the initial values: no shift, growth by d on
    // both axes. Numbers outside 0..7 end up here too.
    default:
        break;
    }
    const float sx = 2.0f * aabb_.halfWidth, sy = 2.0f * aabb_.halfHeight;
    // A flat box cannot be scaled along its flat axis; it is only moved there.
    const float kx = sx != 0.0f ? (sx + g.x) / sx : 1.0f, ky = sy != 0.0f ? (sy + g.y) / sy : 1.0f;
    const float mx = aabb_.x - aabb_.halfWidth, my = aabb_.y - aabb_.halfHeight;
    // Vertices scale about the minimum corner and are then shifted. With x from 0 to 10, box 7 and
    // d.x = 2, kx is 0.8: the vertex at 0 goes to 2, and the one at 10 goes to 8 + 2 = 10.
    for (auto& v : vertices_)
    {
        v.x = (v.x - mx) * kx + mx + o.x;
        v.y = (v.y - my) * ky + my + o.y;
        v.z = 0.0f;
    }
    RecalcAABB();
    if (notify)
        this->notify(VSManagementNotifier::Kind_OutputReshaped, id_, kNoId);
}

// The setters call this only after a real change, so the revision does not grow when a value is
// set again. The mask belongs to the output alone, hence kNoId for the sampling side.
void TQVirtualScreenOutput::maskChanged()
{
    ++maskRevision_;
    notify(VSManagementNotifier::Kind_Mask, id_, kNoId);
}

void TQVirtualScreenOutput::SetMaskEnabled(bool enabled)
{
    if (enabled == maskEnabled_)
        return;
    maskEnabled_ = enabled;
    maskChanged();
}

void TQVirtualScreenOutput::SetMaskMode(EVSMASKMODE mode)
{
    if (mode == maskMode_)
        return;
    maskMode_ = mode;
    maskChanged();
}

void TQVirtualScreenOutput::SetMaskInverted(bool inverted)
{
    if (inverted == maskInverted_)
        return;
    maskInverted_ = inverted;
    maskChanged();
}

void TQVirtualScreenOutput::SetMaskSource(TQSource* source)
{
    if (source == maskSource_)
        return;
    if (maskSource_)
        maskSource_->Release();
    maskSource_ = source;
    if (source)
    {
        source->AddRef();
        // The path is kept beside the pointer so that it outlives MaskUnload and can still be
        // saved.
        maskPath_ = source->GetPath();
    }
    else
        maskPath_ = Path();
    maskChanged();
}

// Drops the reference but keeps maskPath_, the revision and the observers as they are.
void TQVirtualScreenOutput::MaskUnload(bool)
{
    if (maskSource_)
        maskSource_->Release();
    maskSource_ = nullptr;
}

void TQVirtualScreenOutput::SetRenderZoneInfo(const STQVirtualScreenOutputRenderZoneInfo& info, bool bump)
{
    // The comparison is by bytes, so 0.0 and -0.0 count as different. With bump false the new
    // values are stored, but the revision stays.
    if (std::memcmp(&info, &renderZone_, sizeof info) == 0)
        return;
    renderZone_ = info;
    if (bump)
        ++renderZoneRevision_;
}

void TQVirtualScreenOutput::saveContent(tinyxml2::XMLElement* e) const
{
    e->SetAttribute("TYPE", "Output");
    tinyxml2::XMLElement* mask = e->GetDocument()->NewElement("MASK");
    mask->SetAttribute("enabled", maskEnabled_);
    mask->SetAttribute("mode", static_cast<int>(maskMode_));
    mask->SetAttribute("invert", maskInverted_);
    mask->SetAttribute("path", TQText::EncodeUtf8(maskPath_.GetPath()).c_str());
    e->InsertEndChild(mask);
    saveCommon(e);
}

bool TQVirtualScreenOutput::restoreContent(const tinyxml2::XMLElement* e)
{
    if (const tinyxml2::XMLElement* mask = e->FirstChildElement("MASK"))
    {
        // All three values are read into locals first, so a failed read leaves the current mask
        // settings untouched.
        bool enabled = false, invert = false;
        int mode = 0;
        if (!restoreAttribute(mask, "enabled", enabled, false) ||
            !restoreAttribute(mask, "mode", mode, false) || !restoreAttribute(mask, "invert", invert, false))
            return false;
        maskEnabled_ = enabled;
        // Any non-zero number is taken as black, so a stored 7 still gives a valid mode.
        maskMode_ = mode != 0 ? EVSMASKMODE_BLACK : EVSMASKMODE_TRANSPARENT;
        maskInverted_ = invert;
        const char* path = mask->Attribute("path");
        maskPath_ = path ? Path(TQText::DecodeUtf8(path)) : Path();
        // A source loaded for the previous path no longer fits. Only the new path is stored here;
        // the picture is not loaded. The revision is raised directly, without a record to
        // observers.
        MaskUnload(true);
        ++maskRevision_;
    }
    return restoreCommon(e);
}

} // namespace TQ
