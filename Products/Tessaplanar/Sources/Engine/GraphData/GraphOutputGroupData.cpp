/*
 * Keeps the render-side state of one output group in step with its model: canvas size and render
 * target, size label, selection border, test screen and virtual screens. SyncWithModel pulls the
 * whole state, while DispatchMessage applies single changes, and both use the same add, look-up
 * and z-order methods. Screens live in two id maps, outputs and samplings, linked as partners, and
 * zOrder_ holds extra references to the output ones. The maps must be filled before z-order or
 * selection is synced, since both find screens by id.
 */
#include "Model/TQOutputGroup.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VisualSources/TQSource.h"

#include "GraphData/GraphOutputGroupData.h"

#include "GraphData/EditorMeshes.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphImageSourceController.h"
#include "GraphData/GraphOutputData.h"
#include "GraphData/GraphOutputEditorData.h"
#include "GraphData/GraphSamplingEditorData.h"
#include "GraphData/GraphVirtualScreen/GraphVirtualScreenData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "TQSelectionController.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "VivAvev/Meshes/Meshes.h"
#include "GPU/Renderer/GPUObject.h"

namespace TQ
{

// Only stores its inputs and takes references; sizes, render target and screens stay at their
// defaults until the first SyncWithModel.
GraphOutputGroupData::GraphOutputGroupData(const GraphDataInitParams& params, GraphData& graphData,
                                           TQOutputGroup& group, TQSelectionController* selection)
    : GraphDataObject(params), groupId_(group.GetId()), group_(&group), selection_(selection),
      graphData_(&graphData)
{
    // Both references are given back at the end of Destroy. The selection controller gets none, so
    // it has to outlive its use in SyncWithModel.
    group.AddRef();
    graphData.AddRef();
}

// The steps run in dependency order: the selection marks at the end are set on screens found by
// id, so syncVirtualScreens has to have created them first.
void GraphOutputGroupData::SyncWithModel()
{
    SyncGroupDimensionsWithModel();
    SyncGroupTestPattern();
    syncVirtualScreens();
    // Marks are cleared on every screen before the selected ones are set, so a screen that left
    // the selection loses its mark. Without a selection controller nothing stays selected.
    for (auto& [id, d] : outputScreens_)
        d->SetSelected(false);
    for (auto& [id, d] : samplings_)
        d->SetSelected(false);
    if (!selection_)
        return;
    const auto outputs = selection_->GetSelectedVirtualScreenOutputs();
    // Counts the selected outputs of this group alone. With selected outputs in groups 1, 1 and 2,
    // group 1 gets 2 and group 2 gets 1, so only the screen in group 2 is marked as the sole one.
    size_t mine = 0;
    for (const auto& item : outputs)
        mine += item.groupId == groupId_;
    for (const auto& item : outputs)
        if (item.groupId == groupId_)
            if (GraphVirtualScreenData* d = getVirtualScreenOutput(item.virtualScreenId))
            {
                d->SetSelected(true);
                d->SetSoleSelection(mine == 1);
            }
    const auto samplings = selection_->GetSelectedVirtualScreenSampling();
    for (const auto& item : samplings)
        if (item.groupId == groupId_)
            if (GraphVirtualScreenData* d = getVirtualScreenSampling(item.virtualScreenId))
            {
                d->SetSelected(true);
                d->SetSoleSelection(samplings.size() == 1);
            }
}

// A resolution with a zero or negative side leaves the last size and render target in place. The
// border and label are still rebuilt, from whatever size was last stored.
void GraphOutputGroupData::SyncGroupDimensionsWithModel()
{
    if (!group_)
        return;
    const ::GPU::Vector2DI r = group_->GetGroupResolutionWithOverlap();
    if (r.x > 0 && r.y > 0)
    {
        texelSize_ = ::GPU::Vector2DF(1.0f / float(r.x), 1.0f / float(r.y));
        size_ = ::GPU::Vector2DF(float(r.x), float(r.y));
        // The target is recreated only when its width or height differs, so repeated syncs at one
        // size cost no GPU allocation. A missing target also counts as different, which makes the
        // next sync try again after a failed creation.
        const bool same = renderTarget_ && renderTarget_->GetDescriptor().Width == uint32_t(r.x) &&
                          renderTarget_->GetDescriptor().Height == uint32_t(r.y);
        if (!same)
        {
            TQ::GPU::ReleaseReference(renderTarget_);
            TQ::GPU::ZEL_GPU_DESC_TEXTURE d;
            d.Width = uint32_t(r.x);
            d.Height = uint32_t(r.y);
            d.Format = TQ::GPU::ZEL_GPU_FORMAT_RGBA8;
            if (!initParams.renderer || initParams.renderer->CreateRenderTarget(d, &renderTarget_) < 0)
            {
                // Readers of GetRenderTarget see null after a failure, while size_ and texelSize_
                // already hold the new values.
                renderTarget_ = nullptr;
                TQLog::UserLog(__FILE_NAME__, __LINE__,
                               L"GraphOutputGroupData: Failed to create rendertarget of size %d x %d", r.x,
                               r.y);
            }
        }
    }
    regenGroupSelectionBorder();
    generateGroupResolutionTexture();
}

// Renders the text only when the group size changed or no texture exists yet. The two sprites are
// rebuilt on each call because they also depend on the pixel sizes of the editors.
void GraphOutputGroupData::generateGroupResolutionTexture()
{
    if (!graphData_)
        return;
    if (!labelTexture_ || labelSize_.x != size_.x || labelSize_.y != size_.y)
    {
        const QString text = QStringLiteral("%1 x %2 ").arg(double(size_.x)).arg(double(size_.y));
        TQ::GPU::ReleaseReference(labelTexture_);
        labelTexture_ = graphData_->MakeLabelTexture(text, graphData_->smallFont, QColor(40, 128, 215, 70),
                                                     QColor(40, 128, 215, 120),
                                                     L"GraphOutputGroupData: Failed to create texture!");
        labelSize_ = size_;
    }
    const GraphOutputEditorData* output = graphData_->GetOutputEditorData();
    const GraphSamplingEditorData* sampling = graphData_->GetSamplingEditorData();
    // The output label ends at the right canvas edge, x 1, and the sampling label at x 0. An
    // editor that does not exist gives a pixel size of zero, which collapses its sprite to a
    // point.
    regenLabelSprite(outputLabel_, 1.0f,
                     output ? output->GetEditorPixelSize() : ::GPU::Vector2DF(0.0f, 0.0f));
    regenLabelSprite(samplingLabel_, 0.0f,
                     sampling ? sampling->GetEditorPixelSize() : ::GPU::Vector2DF(0.0f, 0.0f));
}

void GraphOutputGroupData::regenLabelSprite(std::unique_ptr<VivAvev::MeshSprites>& sprite, float x,
                                            const ::GPU::Vector2DF& pixel)
{
    if (!labelTexture_ || !EditorMeshes::ReadySprites(initParams.renderer, sprite, 1, false))
        return;
    // Texture pixels times the size of one editor pixel give the extent in editor units, so the
    // label keeps its size on screen when the editor is resized. For example, a texture 120 wide
    // at 0.002 per pixel covers 0.24, from x 0.76 to 1.
    const float sx = float(labelTexture_->GetDescriptor().Width) * pixel.x;
    const float sy = float(labelTexture_->GetDescriptor().Height) * pixel.y;
    const ::GPU::Vector4DF white(1.0f, 1.0f, 1.0f, 1.0f);
    sprite->SetSprite(0, EditorMeshes::Corner(x, 1.0f, 0.0f, white, 1.0f, 0.0f),
                      EditorMeshes::Corner(x - sx, 1.0f - sy, 0.0f, white, 0.0f, 1.0f));
    sprite->UpdateSpriteData();
}

// Builds the new border in a separate mesh and swaps it in at the end, so a failed Create leaves
// the old border usable.
void GraphOutputGroupData::regenGroupSelectionBorder()
{
    if (!initParams.renderer)
        return;
    auto sprites = std::make_unique<VivAvev::MeshSprites>();
    if (sprites->Create(initParams.renderer, 4, false) < 0)
        return;
    // The canvas spans -1 to 1, two units, so 5 texels in these units are 2.5 canvas pixels. At a
    // width of 1920, f is 5 / 1920, about 0.0026. The horizontal and vertical values differ so
    // that the border is equally thick on both axes.
    const float f = 5.0f * texelSize_.x, g = 5.0f * texelSize_.y;
    auto corner = [](float x, float y, float u, float v)
    {
        ::GPU::VERTEX_3P4C2T c;
        c.x = x;
        c.y = y;
        c.z = 0.0f;
        c.r = c.g = c.b = c.a = 0.0f;
        c.u = u;
        c.v = v;
        return c;
    };
    // Left, right, top and bottom strip, each as two opposite corners. The top and bottom strips
    // start and end f inside the sides, so no corner area is covered twice.
    const float strips[4][4] = {
        {-1, 1, f - 1, -1}, {1 - f, 1, 1, -1}, {f - 1, 1, 1 - f, 1 - g}, {f - 1, g - 1, 1 - f, -1}};
    for (unsigned i = 0; i < 4; ++i)
        sprites->SetSprite(i, corner(strips[i][0], strips[i][1], 1, 0),
                           corner(strips[i][2], strips[i][3], 0, 1));
    sprites->UpdateSpriteData();
    if (borderSprites_)
        borderSprites_->Destroy();
    borderSprites_ = std::move(sprites);
}

// The model's change counter decides whether there is anything to do, which makes this cheap to
// call for messages that may concern another group or property.
void GraphOutputGroupData::SyncGroupTestPattern()
{
    if (!group_ || testPatternRevision_ == group_->GetTestPatternChangeCounter())
        return;
    testPatternRevision_ = group_->GetTestPatternChangeCounter();
    testPatternMode_ = group_->GetGroupOutputTestScreenMode();
    TQSource* source = group_->GetGroupOutputTestScreenSource();
    if (!source)
    {
        TQ::GPU::ReleaseReference(testScreenController_);
        return;
    }
    // The pattern can change while the source stays the same; the existing controller is then kept
    // instead of being built anew.
    if (testScreenController_ && testScreenController_->GetSourceId() == source->GetId())
        return;
    if (testScreenController_)
        testScreenController_->Release();
    SSourceControllerParams params{initParams.renderer, initParams.miniRenderer};
    // The old reference is already released, and the result overwrites the pointer even when
    // creation fails, so a stale controller is never left behind.
    testScreenController_ = GraphImageSourceController::Create(*source, params);
    if (!testScreenController_)
        TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Source: Failed to create sourcecontroller from source! (Testscreen Output Group)");
}

// Goes through the helper with the controller as it is, which may be null when the group has no
// test screen source.
TQ::GPU::Texture2D* GraphOutputGroupData::GetOutputGroupTestScreenTexture() const
{
    return SourceControllerTexture(testScreenController_);
}

// Brings each map in line with the model in three steps: add what is new, drop what the model no
// longer has, then sync all that remain. The z-order comes last because it looks its entries up in
// the finished output map.
void GraphOutputGroupData::syncVirtualScreens()
{
    if (!group_)
        return;
    // Sampling side first, so that new output screens find their partners.
    for (int side = 0; side < 2; ++side)
    {
        auto& held = side == 0 ? samplings_ : outputScreens_;
        const size_t before = held.size();
        std::map<uint32_t, bool> seen;
        size_t count = 0;
        auto visit = [&](TQVirtualScreen* screen)
        {
            if (!screen)
                return;
            ++count;
            seen[screen->GetId()] = true;
            // Has to be read before the add call, which inserts the id and would make each screen
            // look old.
            const bool existed = held.count(screen->GetId()) != 0;
            GraphVirtualScreenData* d =
                side == 0 ? addVirtualScreenSampling(*screen) : addVirtualScreenOutput(*screen);
            // Pairing is done once, when the output screen is new, and set on both ends so that
            // either one can reach the other.
            if (!existed && side == 1)
            {
                auto* out = static_cast<TQVirtualScreenOutput*>(screen);
                TQVirtualScreenSampling* partner = out->GetSamplingVirtualScreen();
                if (GraphVirtualScreenData* p =
                        partner ? getVirtualScreenSampling(partner->GetId()) : nullptr)
                {
                    d->SetPartner(p);
                    p->SetPartner(d);
                }
            }
        };
        if (side == 0)
        {
            for (const auto& [id, s] : group_->GetVirtualScreenSamplings())
                visit(s);
        }
        else
        {
            for (const auto& [id, s] : group_->GetVirtualScreenOutputs())
                visit(s);
        }
        // Skips the search for leftovers when nothing can have gone. Held 3 and model 2 differ at
        // once; held 3 and model 3 with one replaced makes held grow to 4, which differs from 3.
        // Held 3 and model 4 also enters the loop but finds nothing to drop.
        if (count != before || held.size() != count)
            for (auto it = held.begin(); it != held.end();)
            {
                if (!seen.count(it->first))
                {
                    GraphVirtualScreenData* d = it->second;
                    // Erasing removes only the pointer. The map's reference stays with d until the
                    // Release below, so d remains valid while the other places that point to it
                    // are cleared.
                    it = held.erase(it);
                    if (side == 0)
                        for (auto& [oid, o] : outputScreens_)
                            if (o->GetPartner() == d)
                                o->SetPartner(nullptr);
                    // The slot is emptied, not removed, so the other entries keep their positions
                    // until the z-order sync fills it again.
                    for (GraphVirtualScreenData*& z : zOrder_)
                        if (z == d)
                            TQ::GPU::ReleaseReference(z);
                    d->Destroy();
                    d->Release();
                }
                else
                    ++it;
            }
        for (auto& [id, d] : held)
            d->SyncVirtualScreen();
    }
    syncVirtualScreenOutputsZOrder(false);
}

// Updates zOrder_ slot by slot and touches only those whose screen changed. A reset, or a model
// list that got shorter, releases all entries first, because resize alone would drop pointers
// without giving back their references.
void GraphOutputGroupData::syncVirtualScreenOutputsZOrder(bool reset)
{
    if (!group_)
        return;
    const auto& model = group_->GetZOrder();
    if (reset || model.size() < zOrder_.size())
    {
        for (GraphVirtualScreenData* d : zOrder_)
            if (d)
                d->Release();
        zOrder_.clear();
    }
    zOrder_.resize(model.size(), nullptr);
    for (size_t i = 0; i < model.size(); ++i)
    {
        GraphVirtualScreenData*& entry = zOrder_[i];
        const TQVirtualScreenOutput* s = model[i];
        // The comparison is by id, so an entry must be cleared when its screen is deleted;
        // otherwise a new screen with the same id would be taken for the old one.
        if (entry && s && entry->GetId() == s->GetId())
            continue;
        if (entry)
            entry->Release();
        // A screen without render data yet leaves a null slot, so users of GetZOrder have to check
        // each entry.
        entry = s ? getVirtualScreenOutput(s->GetId()) : nullptr;
        if (entry)
            entry->AddRef();
    }
}

GraphVirtualScreenData* GraphOutputGroupData::getVirtualScreenOutput(uint32_t id) const
{
    auto it = outputScreens_.find(id);
    return id == kNoId || it == outputScreens_.end() ? nullptr : it->second;
}

GraphVirtualScreenData* GraphOutputGroupData::getVirtualScreenSampling(uint32_t id) const
{
    auto it = samplings_.find(id);
    return id == kNoId || it == samplings_.end() ? nullptr : it->second;
}

// Returns the existing object for a known id, so calling it twice is harmless. The reference from
// creation becomes the map's own, hence no AddRef here.
GraphVirtualScreenData* GraphOutputGroupData::addVirtualScreenOutput(TQVirtualScreen& screen)
{
    if (GraphVirtualScreenData* d = getVirtualScreenOutput(screen.GetId()))
        return d;
    auto* d = new GraphVirtualScreenData(initParams, *graphData_, *this, screen);
    outputScreens_[screen.GetId()] = d;
    return d;
}

GraphVirtualScreenData* GraphOutputGroupData::addVirtualScreenSampling(TQVirtualScreen& screen)
{
    if (GraphVirtualScreenData* d = getVirtualScreenSampling(screen.GetId()))
        return d;
    auto* d = new GraphVirtualScreenData(initParams, *graphData_, *this, screen);
    samplings_[screen.GetId()] = d;
    return d;
}

// Clears the pointers to the screen in the map, the z-order and its partner before destroying it,
// so none of them can reach it afterwards. An unknown id does nothing.
void GraphOutputGroupData::deleteVirtualScreenOutput(uint32_t id)
{
    auto it = outputScreens_.find(id);
    if (it == outputScreens_.end())
        return;
    GraphVirtualScreenData* d = it->second;
    outputScreens_.erase(it);
    for (GraphVirtualScreenData*& z : zOrder_)
        if (z == d)
            TQ::GPU::ReleaseReference(z);
    if (GraphVirtualScreenData* p = d->GetPartner())
        p->SetPartner(nullptr);
    d->Destroy();
    d->Release();
}

void GraphOutputGroupData::deleteVirtualScreenSampling(uint32_t id)
{
    auto it = samplings_.find(id);
    if (it == samplings_.end())
        return;
    GraphVirtualScreenData* d = it->second;
    samplings_.erase(it);
    // Looks through all output screens instead of following one partner link, so each output that
    // points at this sampling is detached.
    for (auto& [oid, o] : outputScreens_)
        if (o->GetPartner() == d)
            o->SetPartner(nullptr);
    // The comma puts both calls under the one check. They run while d is still alive but already
    // out of samplings_.
    if (graphData_)
        graphData_->RemoveVirtualScreenSamplingZOrderOfGroup(groupId_),
            graphData_->SyncVirtualScreenSamplingZOrder();
    d->Destroy();
    d->Release();
}

void GraphOutputGroupData::DispatchMessage(ThreadMessage* message)
{
    if (message->category == ETHM_CATEGORY_VIRTUALSCREEN)
        DispatchVirtualScreenMessage(message);
    else if (message->category == ETHM_CATEGORY_GENERAL && message->type == ETHM_GENERAL_GROUPPROPERTY)
        SyncGroupTestPattern();
}

// Type 1 carries a pair of screens, type 0 an action with a list of screens; other types are
// ignored.
void GraphOutputGroupData::DispatchVirtualScreenMessage(ThreadMessage* message)
{
    if (message->type == 1)
    {
        auto* m = static_cast<ThreadMessage_VirtualScreen_Grid*>(message);
        // The two sides may belong to different groups, so each is checked by itself. A side's id
        // is tried in both maps.
        for (const ThreadMessagePair* side : {&m->first, &m->second})
            if (side->groupId == groupId_)
            {
                if (GraphVirtualScreenData* d = getVirtualScreenOutput(side->virtualScreenId))
                    d->DispatchMessage(message);
                if (GraphVirtualScreenData* d = getVirtualScreenSampling(side->virtualScreenId))
                    d->DispatchMessage(message);
            }
        return;
    }
    if (message->type != 0)
        return;
    auto* m = static_cast<ThreadMessage_VirtualScreen_General*>(message);
    using A = ThreadMessage_VirtualScreen_General;
    // Done before the check for an empty list, so a selection message without entries deselects
    // everything in this group.
    if (m->action == A::Action_Selection)
    {
        for (auto& [id, d] : outputScreens_)
            d->SetSelected(false);
        for (auto& [id, d] : samplings_)
            d->SetSelected(false);
    }
    if (m->outputs.empty())
        return;
    bool outputZ = false, samplingZ = false;
    for (size_t i = 0; i < m->outputs.size(); ++i)
    {
        // Outputs and samplings are paired by index, and the sampling list may be shorter. An
        // entry of another group becomes kNoId, for which the look-ups return null, so the cases
        // below need only test the pointers.
        const uint32_t out = m->outputs[i].groupId == groupId_ ? m->outputs[i].virtualScreenId : kNoId;
        const uint32_t sam = i < m->samplings.size() && m->samplings[i].groupId == groupId_
                                 ? m->samplings[i].virtualScreenId
                                 : kNoId;
        GraphVirtualScreenData* o = getVirtualScreenOutput(out);
        GraphVirtualScreenData* s = getVirtualScreenSampling(sam);
        switch (m->action)
        {
        case A::Action_Changed:
            if (o)
                o->SyncVirtualScreen();
            if (s)
                s->SyncVirtualScreen();
            break;
        case A::Action_Mask:
            if (o)
                o->SyncVirtualScreenMask();
            break;
        case A::Action_Created:
        {
            TQVirtualScreenOutput* mo =
                out != kNoId && group_ ? group_->GetVirtualScreenOutput(out) : nullptr;
            // The model may no longer have the screen when the message is handled; there is then
            // nothing to build from.
            if (!mo)
                break;
            o = addVirtualScreenOutput(*mo);
            outputZ = true;
            TQVirtualScreenSampling* ms = sam != kNoId ? group_->GetVirtualScreenSampling(sam) : nullptr;
            if (ms)
            {
                s = addVirtualScreenSampling(*ms);
                samplingZ = true;
                // The partners are linked before either one is synced, so both syncs already see
                // the pair.
                o->SetPartner(s);
                s->SetPartner(o);
                s->SyncVirtualScreen();
            }
            o->SyncVirtualScreen();
            break;
        }
        case A::Action_Removed:
            // Only marks the screens and keeps their render data in the maps; Action_Destroyed is
            // what deletes them.
            if (o)
                o->SetRemoved(true);
            if (s)
                s->SetRemoved(true);
            break;
        case A::Action_Destroyed:
            if (out != kNoId)
            {
                deleteVirtualScreenOutput(out);
                outputZ = true;
            }
            if (sam != kNoId)
            {
                deleteVirtualScreenSampling(sam);
                samplingZ = true;
            }
            break;
        case A::Action_Selection:
            if (o)
                o->SetSelected(true), o->SetSoleSelection(m->outputs.size() == 1);
            if (s)
                s->SetSelected(true), s->SetSoleSelection(m->outputs.size() == 1);
            break;
        case A::Action_KindChanged:
            if (o)
                o->ReCreate();
            if (s)
                s->ReCreate();
            break;
        case A::Action_ZOrderMoved:
        case A::Action_ZOrderResync:
            outputZ = samplingZ = true;
            break;
        default:
            break;
        }
    }
    // The flags collect the need over the whole list, so the output z-order is synced once per
    // message and only after all additions and deletions. Action_ZOrderResync rebuilds it from
    // scratch, while the other actions update changed slots.
    if (outputZ)
        syncVirtualScreenOutputsZOrder(m->action == A::Action_ZOrderResync);
    if (samplingZ && graphData_)
        graphData_->SyncVirtualScreenSamplingZOrder();
}

void GraphOutputGroupData::ProcessFrame(const double& time, const double& elapsed)
{
    for (auto& [id, d] : outputScreens_)
        d->ProcessFrame(time, elapsed);
    // The flash falls linearly by the elapsed time: set to 1 and stepped by 0.25, it goes 0.75,
    // 0.5, 0.25, 0. The clamp makes it land on exactly 0, which ends the countdown.
    if (flashValue_ != 0.0f)
    {
        flashValue_ -= static_cast<float>(elapsed);
        if (flashValue_ < 0.0f)
            flashValue_ = 0.0f;
    }
}

// A second output with an id already present is ignored and gets no reference.
void GraphOutputGroupData::AddOutput(GraphOutputData& output)
{
    if (outputs_.count(output.GetId()))
        return;
    output.AddRef();
    outputs_[output.GetId()] = &output;
}

void GraphOutputGroupData::RemoveOutput(GraphOutputData& output)
{
    auto it = outputs_.find(output.GetId());
    // Compares the object as well as the id, so an output that merely shares the id cannot push
    // out the registered one.
    if (it == outputs_.end() || it->second != &output)
        return;
    outputs_.erase(it);
    // The parent is cleared before Release, since that may drop the last reference and end the
    // object.
    output.SetParent(nullptr);
    output.Release();
}

void GraphOutputGroupData::RenderZoneRegenerated()
{
    for (auto& [id, d] : samplings_)
        d->SyncVirtualScreenRenderZone();
}

void GraphOutputGroupData::SamplingEditorResize()
{
    for (auto& [id, d] : samplings_)
        d->RegenerateEditorObjects();
    // Only the sprite depends on the editor's pixel size, so the label texture is left as it is.
    if (const GraphSamplingEditorData* e = graphData_ ? graphData_->GetSamplingEditorData() : nullptr)
        regenLabelSprite(samplingLabel_, 0.0f, e->GetEditorPixelSize());
}

void GraphOutputGroupData::OutputEditorResize()
{
    for (auto& [id, d] : outputScreens_)
        d->RegenerateEditorObjects();
    generateGroupResolutionTexture();
}

void GraphOutputGroupData::OutputGroupSelected()
{
    if (graphData_ && graphData_->fullScreenSelection)
        flashValue_ = 1.0f;
}

::GPU::Matrix4x4 GraphOutputGroupData::OutputTransformation(unsigned int outputId) const
{
    // After Destroy there is no group, and callers get a default-constructed matrix.
    return group_ ? group_->OutputTransformation(outputId) : ::GPU::Matrix4x4();
}

// Can run twice, once called directly and once from the destructor, so each container is left
// empty and each pointer cleared for the second pass.
void GraphOutputGroupData::Destroy()
{
    TQ::GPU::ReleaseReference(testScreenController_);
    for (GraphVirtualScreenData* d : zOrder_)
        if (d)
            d->Release();
    zOrder_.clear();
    // The map is moved to a local and emptied first, so a look-up by id made while the screens are
    // being destroyed finds none of them. The samplings and outputs below are handled the same
    // way.
    auto outputScreens = std::move(outputScreens_);
    outputScreens_.clear();
    for (auto& [id, d] : outputScreens)
    {
        d->Destroy();
        d->Release();
    }
    if (graphData_)
        graphData_->RemoveVirtualScreenSamplingZOrderOfGroup(groupId_);
    auto samplings = std::move(samplings_);
    samplings_.clear();
    for (auto& [id, d] : samplings)
    {
        d->Destroy();
        d->Release();
    }
    auto outputs = std::move(outputs_);
    outputs_.clear();
    for (auto& [id, o] : outputs)
    {
        o->SetParent(nullptr);
        o->Destroy();
        o->Release();
    }
    if (borderSprites_)
        borderSprites_->Destroy();
    borderSprites_.reset();
    EditorMeshes::Drop(outputLabel_);
    EditorMeshes::Drop(samplingLabel_);
    TQ::GPU::ReleaseReference(labelTexture_);
    TQ::GPU::ReleaseReference(renderTarget_);
    groupId_ = 0;
    // The group and the graph data are released last, because the children destroyed above were
    // built with references to the graph data and to this object.
    TQ::GPU::ReleaseReference(group_);
    TQ::GPU::ReleaseReference(graphData_);
}

} // namespace TQ
