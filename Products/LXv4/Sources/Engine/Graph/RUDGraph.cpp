/*
 * Chains the layer elements from the bottom one up into the main output and decides in each frame
 * which layers draw into which zones and whether anything has to be drawn at all. ProcessFrame
 * copies the layers, brings the zones and routing flags up to date, lets the elements prepare, and
 * then either runs the terminals or keeps the last picture. The zone map and the bypass flags are
 * written during that preparation and handed out by the getters at the end. Init has to come
 * before the first frame, and Stop ends the life of the zones.
 */
#include "Graph/RUDGraph.h"

#include <algorithm>
#include <iterator>

#include "SourceController/SourceController.h"
#include "Model/ApplicationModes.h"

#include "GPU/GPUResourceService.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPUService/Renderer.h"
#include "Graph/Base/GraphInitParams.h"
#include "Framework/TimeService.h"
#include "Framework/Trace.h"
#include "Graph/RUDAltBlenderElement.h"
#include "Graph/RUDBlenderElement.h"
#include "Graph/RUDGlobalSoftEdgeKeyStoneElement.h"
#include "Graph/RUDMappingElement.h"
#include "Graph/RUDPlumbing.h"
#include "Graph/RUDRoutingTQElement.h"
#include "Model/Layer.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/ModelHost.h"
#include "Model/Preferences.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "SourceController/SourceControllerService.h"
#include "Transitions/TransitionProcessor.h"

// Walks from the highest index down to 0, so each element takes its input from the layer
// underneath, once for the main chain and once for the preview chain. The bottom element's inputs
// stay unconnected, and with an empty list so does the main output.
RUDGraph::RUDGraph()
{
    LayerList* list = LayerList::Instance();
    RUDLayerElement* below = nullptr;
    for (int index = list->GetLayerCount() - 1; index >= 0; --index)
    {
        // The element gets the address of the mode, not its value, because Init sets the mode only
        // later.
        auto* element = new RUDLayerElement(list->GetLayer(index), &displayOutputMode_);
        layers_[index] = element;
        AddElement(element);
        if (below)
        {
            Connect(*element->GetPinIn(), *below->GetPinOut());
            Connect(*element->GetPreviewPinIn(), *below->GetPreviewPinOut());
        }
        below = element;
    }
    mainOut_ = new RUDMainOutElement();
    AddElement(mainOut_);
    if (below)
        Connect(*mainOut_->GetPin(), *below->GetPinOut());
}

// Stop leaves a null pointer here; the delete covers a graph destroyed after Init without a Stop.
RUDGraph::~RUDGraph()
{
    delete renderLayers_;
    renderLayers_ = nullptr;
}

bool RUDGraph::Init(GraphInitParams& params)
{
    displayOutputMode_ = params.mappingMode;
    renderer_ = params.renderer;
    delete renderLayers_;
    renderLayers_ = new RenderLayerListEngine;
    // Both maps hold pointers to zones of the list just deleted, so they are emptied along with
    // it.
    zonesToRelease_.clear();
    mixerZoneMap_.clear();
    for (int i = 0; i < kLayerCount; ++i)
        bypassCrossBlender_[i] = bypassRouting_[i] = bypassBlending_[i] = false;
    // A new renderer's targets hold nothing drawn yet.
    everDrawn_ = false;
    layoutChanged_ = true;
    // The controllers draw with the engine's renderer; an engine start that has not set the
    // service up yet gets it here.
    SourceControllerService* controllers = SourceControllerService::Instance();
    if (renderer_ && controllers->GetRenderer() != renderer_)
        controllers->Init(*renderer_);
    if (renderer_)
    {
        // Without the tiling program placement draws untiled, without the crop program mixer mode
        // copies nothing into the zones: logged, and the graph still runs.
        if (!RUDMappingElement::InitCommons(*renderer_))
            Trace::UserLog(__FILE_NAME__, __LINE__, L"ERROR: Failed initializing mapping element commons");
        RUDRoutingTQElement::LoadResources(*renderer_);
    }
    return Graph::Init(params);
}

// Graph::Stop runs first, while the render layers that the elements point to still exist. Once the
// list is deleted, each layer's pointer into it is cleared; ReAssignRenderLayer only compares and
// stores it, so the old address is not followed.
void RUDGraph::Stop()
{
    Graph::Stop();
    SourceControllerService::Instance()->Purge();
    zonesToRelease_.clear();
    mixerZoneMap_.clear();
    delete renderLayers_;
    renderLayers_ = nullptr;
    for (RUDLayerElement* element : layers_)
        if (element)
            element->ReAssignRenderLayer(nullptr);
}

// Graph::Close comes first, so that the elements shut down before the resources they share are
// released.
void RUDGraph::Close()
{
    Graph::Close();
    SourceControllerService::Instance()->Purge();
    RUDMappingElement::CloseCommons();
    RUDAltBlenderElement::ReleaseSharedProcessor();
    RUDRoutingTQElement::UnloadResources();
}

bool RUDGraph::IsApplicationInMixerMode() const
{
    return ModelHost::Get().GetMode() == ApplicationMode_Mixer;
}

// An effect without a source counts as content too; deck and run state play no part.
bool RUDGraph::hasContent(Layer& layer)
{
    return layer.GetSource() || layer.GetEffect();
}

// The order matters: BeforeFrames sets the pass-through flag that ResolvePicture and mustDraw
// depend on, so both come after it. AfterFrames and the bookkeeping that follows also run when the
// frame is not drawn.
void RUDGraph::ProcessFrame()
{
    frameCounter_.TickStart();
    LayerList* list = LayerList::Instance();
    int onDeckA = 0, onMaster = 0;
    {
        ModelLock lock(false);
        for (int i = 0; i < kLayerCount; ++i)
        {
            if (!layers_[i])
                continue;
            layers_[i]->CopyLayerData();
            const DeckSelector deck = layers_[i]->GetLiveLayer().GetDeck();
            onDeckA += deck == DeckSelector_A;
            onMaster += deck == DeckSelector_Master;
        }
    }
    // Everything that decides routing reads the private copies taken above, never the live layers.
    layoutChanged_ = syncRenderLayers() || layoutChanged_;
    // The call stands left of the || so that it runs even when the flag is already set. The flag
    // then stays set until mustDraw clears it on a drawn frame.
    layoutChanged_ = initRenderLayersPerFrame() || layoutChanged_;
    allOnDeckA_ = onDeckA == list->GetLayerCount();
    allOnMaster_ = onMaster == list->GetLayerCount();
    BeforeFrames();
    for (RUDLayerElement* layer : layers_)
        if (layer)
            layer->ResolvePicture();
    drawn_ = mustDraw();
    if (drawn_)
        ProcessTerminals();
    AfterFrames();
    // Whether any layer shows a picture it did not show in the frame before; a layer that a
    // layer above covers in every zone it was drawn in shows none of its pictures.
    uint32_t shown = 0, hidden = 0;
    if (drawn_ && renderLayers_)
        for (auto& [id, zone] : renderLayers_->zones)
        {
            shown |= zone->shownLayers;
            hidden |= zone->hiddenLayers;
        }
    newPictureLayers_ = 0;
    playingLayers_ = 0;
    SourceController* controllers[kLayerCount] = {};
    bool covered[kLayerCount] = {};
    for (int i = 0; i < kLayerCount; ++i)
        if (SourceController* controller = layers_[i] ? layers_[i]->GetSourceController() : nullptr)
        {
            controllers[i] = controller;
            // Covered means hidden in some zone and shown in none: with hidden 0b0110 and shown
            // 0b0010, layer 2 is covered and layer 1 is not. On a frame that was not drawn both
            // masks are 0, so no layer is covered.
            covered[i] = (hidden & ~shown) & (1u << i);
            playingLayers_ |= 1u << i;
            // TakeNewPicture stands first so that it is called for covered layers too; their new
            // picture is taken but not reported.
            if (controller->TakeNewPicture() && !covered[i])
                newPictureLayers_ |= 1u << i;
        }
    if (drawn_)
    {
        tellPreviewOnly(controllers, covered);
        // The zones' last layers may still be held back in a batch: drawn before anyone reads them.
        TransitionProcessor::FlushBatch();
        if (renderLayers_)
            for (auto& [id, zone] : renderLayers_->zones)
                zone->FinishFrame();
    }
    // Purge waits until the controller pointers gathered above have been used for the last time.
    SourceControllerService::Instance()->Purge();
    // The frame's drawing goes to the GPU once it is all submitted.
    if (renderer_ && drawn_)
        renderer_->Flush();
    frameCounter_.TickStop();
}

void RUDGraph::tellPreviewOnly(SourceController* const (&controllers)[kLayerCount],
                               const bool (&covered)[kLayerCount])
{
    // A controller two layers share is seen only in the previews when both are covered, and one
    // that another user shares (the source previewer) is seen there.
    SourceControllerService* service = SourceControllerService::Instance();
    for (int i = 0; i < kLayerCount; ++i)
    {
        if (!controllers[i])
            continue;
        bool previewOnly = true;
        int users = 0;
        for (int j = 0; j < kLayerCount; ++j)
            if (controllers[j] == controllers[i])
            {
                ++users;
                previewOnly = previewOnly && covered[j];
            }
        // If layers 2 and 5 share a controller and both are covered, users is 2. A use count of 2
        // then gives true, while 3 means a user outside the layers and gives false.
        controllers[i]->SetPreviewOnly(previewOnly &&
                                       users == service->GetUseCount(controllers[i]->GetSource()));
    }
}

// The comparison is exact, floats included: the smallest step of a fade forces a drawing, and a
// NaN, which differs from itself, would force one in every frame.
bool RUDGraph::LayerInputs::operator==(const LayerInputs& other) const
{
    const LayerState& a = state;
    const LayerState& b = other.state;
    return revision == other.revision && a.currentCell == b.currentCell && a.sourceCell == b.sourceCell &&
           a.running == b.running && a.locked == b.locked && a.triggered == b.triggered &&
           a.paused == b.paused && a.frozen == b.frozen && a.deck == b.deck && fade == other.fade &&
           finished == other.finished && passThrough == other.passThrough;
}

// A new input has to be added both here and in takeInputs; otherwise a change in it can go unseen
// until the drawing that is due once a second.
bool RUDGraph::FrameInputs::operator==(const FrameInputs& other) const
{
    for (int i = 0; i < kLayerCount; ++i)
        if (!(layers[i] == other.layers[i]))
            return false;
    for (size_t i = 0; i < std::size(master); ++i)
        if (master[i] != other.master[i])
            return false;
    for (size_t i = 0; i < std::size(faders); ++i)
        if (faders[i] != other.faders[i])
            return false;
    return previewZone == other.previewZone && mode == other.mode && previewStyle == other.previewStyle &&
           previewQuality == other.previewQuality;
}

void RUDGraph::takeInputs(FrameInputs& inputs)
{
    for (int i = 0; i < kLayerCount; ++i)
    {
        LayerInputs& layer = inputs.layers[i];
        // Reset first, so that an index without an element holds the defaults on both sides and
        // compares equal.
        layer = LayerInputs();
        if (!layers_[i])
            continue;
        Layer& copy = layers_[i]->GetLayerCopy();
        layer.revision = copy.GetRevision();
        layer.state = copy.GetRunState();
        layer.fade = layers_[i]->GetBlender()->GetFadeLevel();
        layer.finished = layers_[i]->IsMovieFinished();
        layer.passThrough = layers_[i]->IsPassingThrough();
    }
    MasterControl* master = MasterControl::Instance();
    // Slots past the master's count are written as 0, so no value from an earlier, larger count
    // remains to be compared.
    const int count = std::min<int>(master->GetVariableCount(), MasterControl::kMaxVariables);
    for (int i = 0; i < MasterControl::kMaxVariables; ++i)
        inputs.master[i] = i < count ? master->GetVariable(i).GetFloat() : 0.0f;
    for (int i = 0; i < MasterControl::kLayerFaders; ++i)
        inputs.faders[i] = master->GetCrossFadeControl(i).GetValue();
    inputs.faders[MasterControl::kLayerFaders] = master->GetGlobalCrossFadeControl().GetValue();
    inputs.previewZone = master->GetPreviewRenderZoneID();
    inputs.mode = ModelHost::Get().GetMode();
    Preferences* preferences = Preferences::Instance();
    inputs.previewStyle = preferences->GetPreviewStyle();
    inputs.previewQuality = preferences->GetPreviewQuality();
}

// Compares with the inputs of the last drawn frame and stores new ones only when it returns true.
// A kept frame leaves layoutChanged_ and drawnAt_ as they are.
bool RUDGraph::mustDraw()
{
    // Whatever is not known to be the same as at the last drawing counts as a change: the zones
    // or who draws into them, any value of a layer, of its output or of the master section, a
    // layer's run state or fade, and every layer whose picture moves with time alone. Once a
    // second it is drawn anyway.
    takeInputs(inputs_);
    const double now = TimeService::Instance()->GetTime();
    // Drawn at 10.0 and unchanged since, the picture is kept at 10.9 and drawn again at 11.0. A
    // clock that went back, say to 9.5, also draws; otherwise the difference would stay below 1.0
    // until the clock had caught up.
    bool draw = !everDrawn_ || layoutChanged_ || !(inputs_ == drawnInputs_) || now - drawnAt_ >= 1.0 ||
                now < drawnAt_;
    for (RUDLayerElement* layer : layers_)
    {
        if (draw)
            break;
        if (!layer)
            continue;
        SourceController* controller = layer->GetSourceController();
        draw = layer->ChangesWithTime() || (controller && controller->HasNewPicture());
    }
    if (!draw)
    {
        ++keptCount_;
        return false;
    }
    drawnInputs_ = inputs_;
    everDrawn_ = true;
    layoutChanged_ = false;
    drawnAt_ = now;
    ++drawnCount_;
    return true;
}

// Returns true when the zones or some layer's render layer changed. Without a current list it
// leaves the mirror, the zone map and the bypass flags as they were.
bool RUDGraph::syncRenderLayers()
{
    if (!renderLayers_ || !manager_ || !manager_->GetCurrentList())
        return false;
    // Zones set aside at the last change give up their targets now, before SyncWith can alter the
    // list these pointers lead into.
    for (auto& [id, zone] : zonesToRelease_)
        zone->ReleaseRenderTargets();
    zonesToRelease_.clear();
    const bool changed = renderLayers_->SyncWith(*manager_->GetCurrentList());
    const bool mixer = IsApplicationInMixerMode();
    if (mixer)
    {
        // Both run in each synchronised mixer frame, changed zones or not, because they also
        // depend on the layers' content, decks and outputs. The map looks its zones up in the list
        // SyncWith has just updated.
        updateMixerRenderZoneLayerIndexMap();
        computeMixerBypassFlags();
    }
    bool reassigned = false;
    for (int i = 0; i < kLayerCount; ++i)
    {
        if (!layers_[i])
            continue;
        Layer& copy = layers_[i]->GetLayerCopy();
        const int index = mixer ? copy.GetTQOutput().GetRenderLayerIndex() : copy.GetRenderLayerIndex();
        // The call stands left of the || so that the remaining layers are still reassigned after
        // the first one has changed.
        reassigned =
            layers_[i]->ReAssignRenderLayer(renderLayers_->GetRenderLayerEngineByIndex(index)) || reassigned;
    }
    if (!changed && !reassigned)
        return false;
    // renderersThisFrame still holds the previous frame's count, since initRenderLayersPerFrame
    // resets it only later. Zones that had a renderer then are cleared now and release their
    // targets at the next synchronisation.
    for (auto& [id, zone] : renderLayers_->zones)
        if (zone->targetB && zone->renderersThisFrame != 0)
        {
            zonesToRelease_[id] = zone;
            zone->renderersThisFrame = 0;
            clearRenderTarget(zone->targetB.get());
        }
    return true;
}

// Clears to transparent black in a scene of its own; the callers do this before the frame's
// drawing starts. A null target is ignored, so they need not test for one.
void RUDGraph::clearRenderTarget(GPU::RenderTarget2D* target)
{
    if (!target || !renderer_)
        return;
    if (renderer_->BeginScene(*target) == 0)
        renderer_->ClearColorBuffer(GPU::Color(0, 0, 0, 0));
    renderer_->EndScene();
}

// Walks from the bottom layer up. While a layer is handled, below tells whether a deck A or B
// layer with content lies under it, counted in mapping mode from the last layer with its own
// output. count runs over the whole stack and is not reset at such a layer.
void RUDGraph::computeMixerBypassFlags()
{
    bool below = false;
    int count = 0;
    for (int i = kLayerCount - 1; i >= 0; --i)
    {
        if (!layers_[i])
            continue;
        Layer& layer = layers_[i]->GetLayerCopy();
        // The bottom layer has nothing under it to blend with. In mapping mode the same holds
        // directly above a layer with its own output, where a new stack begins.
        if (i == kLayerCount - 1)
            bypassBlending_[i] = true;
        else if (displayOutputMode_ == DisplayOutputMode_Mapping)
            bypassBlending_[i] =
                layers_[i + 1] && layers_[i + 1]->GetLayerCopy().IsRenderLayerOutputEnabled();
        else
            bypassBlending_[i] = false;
        const bool content = hasContent(layer);
        if (content || isShowingSetupVisual(i))
            ++count;
        const bool own =
            displayOutputMode_ == DisplayOutputMode_OwnDisplays
                ? i == 0
                : (displayOutputMode_ == DisplayOutputMode_Mapping && layer.IsRenderLayerOutputEnabled());
        // Example in mapping mode: layer 7 has content on deck A, and layer 6 is on master with
        // its output enabled. Layer 7 does not bypass because of its deck, nor does layer 6, since
        // it puts out a stack with deck content below. An empty layer 5 without an output then
        // finds below false again and bypasses.
        bypassCrossBlender_[i] = (layer.GetDeck() == DeckSelector_Master || !content) && (!own || !below);
        // With the lowest content on layer 5, layers 7 and 6 bypass routing and layers 5 to 0 do
        // not.
        bypassRouting_[i] = count == 0;
        const bool deckContent =
            content && (layer.GetDeck() == DeckSelector_A || layer.GetDeck() == DeckSelector_B);
        if (displayOutputMode_ == DisplayOutputMode_Mapping && layer.IsRenderLayerOutputEnabled())
            below = false;
        else if (deckContent)
            below = true;
    }
}

// Records for each zone the last layer that sends a picture to it. pending counts the layers with
// content since the previous output layer, so an empty output layer still puts out what lies below
// it: content on 7 and 6 and an output on an empty 5 give that output's zones the value 5.
void RUDGraph::updateMixerRenderZoneLayerIndexMap()
{
    mixerZoneMap_.clear();
    const bool keystone = isShowingSetupVisual(0);
    int pending = 0;
    for (int i = kLayerCount - 1; i >= 0; --i)
    {
        if (!layers_[i])
            continue;
        Layer& layer = layers_[i]->GetLayerCopy();
        if (hasContent(layer) || (i == 0 && keystone))
            ++pending;
        if (displayOutputMode_ == DisplayOutputMode_OwnDisplays ||
            (displayOutputMode_ == DisplayOutputMode_Mapping && layer.IsRenderLayerOutputEnabled()))
        {
            RenderLayerEngine* renderLayer =
                renderLayers_->GetRenderLayerEngineByIndex(layer.GetTQOutput().GetRenderLayerIndex());
            // Higher layers come later and overwrite the entry: if layers 5 and 2 both send to one
            // zone, 2 remains. With nothing pending, this layer adds no entry.
            if (pending > 0 && renderLayer)
                for (RenderZoneEngine* zone : renderLayer->zones)
                    if (zone)
                        mixerZoneMap_[zone] = i;
            pending = 0;
        }
    }
}

bool RUDGraph::initRenderLayersPerFrame()
{
    if (!renderLayers_)
        return false;
    bool changed = false;
    const bool mixer = IsApplicationInMixerMode();
    for (auto& [id, zone] : renderLayers_->zones)
    {
        zone->renderersThisFrame = 0;
        zone->bufferState = 0;
    }
    if (mixer)
    {
        for (auto& [zone, layer] : mixerZoneMap_)
            zone->renderersThisFrame = 1;
    }
    else
        for (RUDLayerElement* element : layers_)
            if (element)
                element->RenderLayerPerFrameInit();
    for (auto& [id, zone] : renderLayers_->zones)
    {
        // An even count, 0 included, gives 2 and an odd one 0: one or three renderers give 0, two
        // give 2. In mixer mode the value stays at the 0 set above.
        if (!mixer)
            zone->bufferState = zone->renderersThisFrame % 2 == 0 ? 2 : 0;
        // The zone keeps its targets from frame to frame (no clear, no pool traffic); it takes
        // new ones only when its size changed or it needs an intermediate it did not have.
        const GPU::RenderTarget2D* a = zone->targetA.get();
        // The old addresses serve only for the comparison below; the targets may be gone by then,
        // so they must not be dereferenced.
        const GPU::RenderTarget2D* b = zone->targetB.get();
        if (zone->renderersThisFrame < 2)
            zone->targetA.reset();
        // targetB outlives its last renderer by one frame: with counts 1, 0, 0 the second frame
        // clears it and the third lets it go.
        if (zone->renderersThisFrame == 0 && zone->renderersLastFrame == 0)
            zone->targetB.reset();
        zone->ReAllocateRenderTarget();
        if (zone->renderersLastFrame > 0 && zone->renderersThisFrame == 0)
            clearRenderTarget(zone->targetB.get());
        changed = changed || zone->renderersLastFrame != zone->renderersThisFrame ||
                  a != zone->targetA.get() || b != zone->targetB.get();
        // Updated last, because the tests above need the count of the frame before.
        zone->renderersLastFrame = zone->renderersThisFrame;
    }
    return changed;
}

GPU::Texture2D* RUDGraph::GetMasterOutputTexture()
{
    return mainOut_ ? mainOut_->GetPin()->GetTexture() : nullptr;
}

// In mapping mode the picture comes from the output layer that the selected layer feeds (mixer) or
// from the chosen preview zone (live); in other modes it comes from the top layer. Where that
// finds nothing, black stands in.
GPU::Texture2D* RUDGraph::GetMasterPreviewTexture()
{
    GPU::Texture2D* black = GPUResourceService::Instance()->blackTexture;
    if (displayOutputMode_ != DisplayOutputMode_Mapping)
        return layers_[0] ? layers_[0]->GetLayerMixerPreviewTexture() : black;
    GPU::Texture2D* texture = nullptr;
    if (IsApplicationInMixerMode())
    {
        const int selected = selectedLayer_.load(std::memory_order_relaxed);
        if (selected >= 0 && selected < kLayerCount)
            texture = getLayerMixerPreviewTexture(static_cast<unsigned>(FindOutputLayerIdForLayer(selected)));
    }
    else if (renderLayers_)
    {
        auto it = renderLayers_->zones.find(MasterControl::Instance()->GetPreviewRenderZoneID());
        if (it != renderLayers_->zones.end() && it->second)
            texture = it->second->targetB.get();
    }
    return texture ? texture : black;
}

// The index is unsigned, so a negative number cast to it becomes huge and fails the same bound
// test.
GPU::Texture2D* RUDGraph::getLayerMixerPreviewTexture(unsigned index)
{
    return index < kLayerCount && layers_[index] ? layers_[index]->GetLayerMixerPreviewTexture() : nullptr;
}

bool RUDGraph::isShowingSetupVisual(int index) const
{
    RUDGlobalSoftEdgeKeyStoneElement* element =
        layers_[index] ? layers_[index]->GetSoftEdgeKeyStone() : nullptr;
    return element && element->IsShowingSetupVisual();
}

// Goes up the stack to the first layer with its output enabled: from 5, with outputs on 6 and 3,
// the answer is 3. Without such a layer, or for an index out of range, it is 0.
int RUDGraph::FindOutputLayerIdForLayer(int index) const
{
    if (index > 7 || index < 0 || displayOutputMode_ == DisplayOutputMode_OwnDisplays)
        return 0;
    for (int i = index; i >= 0; --i)
        if (layers_[i] && layers_[i]->GetLayerCopy().IsRenderLayerOutputEnabled())
            return i;
    return 0;
}

GPU::Texture2D* RUDGraph::GetFinalTextureForInstantFullScreen()
{
    RenderZoneEngine* zone = renderLayers_ ? renderLayers_->GetFullscreenDisplayRenderZone() : nullptr;
    return zone ? zone->targetB.get() : nullptr;
}

// An average of 0 or less, as well as one above 10000, comes back as 10000, so callers do not get
// a zero rate.
double RUDGraph::GetFPS() const
{
    const double fps = frameCounter_.GetAverageValue();
    return fps <= 0.0 || fps > 10000.0 ? 10000.0 : fps;
}

// An index outside 0 to 7 answers false, which means no bypass.
bool RUDGraph::ShouldLayerBypassCrossBlender(const Layer& layer) const
{
    const int i = layer.GetIndex();
    return i >= 0 && i < kLayerCount && bypassCrossBlender_[i];
}

bool RUDGraph::ShouldLayerBypassRouting(const Layer& layer) const
{
    const int i = layer.GetIndex();
    return i >= 0 && i < kLayerCount && bypassRouting_[i];
}

// The flags are recomputed only in mixer mode, so the mode test keeps those of the last mixer
// frame from taking effect in live mode.
bool RUDGraph::ShouldLayerBypassBlending(const Layer& layer) const
{
    const int i = layer.GetIndex();
    return IsApplicationInMixerMode() && i >= 0 && i < kLayerCount && bypassBlending_[i];
}

// 0 is returned both for layer 0 and for a zone without an entry, so the result alone cannot tell
// the two apart.
int RUDGraph::GetLastLayerIndexRenderingOnRenderZone(RenderZoneEngine* zone) const
{
    auto it = mixerZoneMap_.find(zone);
    return it == mixerZoneMap_.end() ? 0 : it->second;
}
