/*
 * Shows engine pictures with OpenGL in preview windows, on the fullscreen output and through
 * frame-sharing servers. The master, layer and source previews create a renderer for their window
 * at the first active update and free it at the first update after they go inactive; the
 * fullscreen and server displayers borrow the engine's renderer and must not delete it.
 * DisplayerImplOGL holds the shared part: renderer_ with its ownership flag, the quads and the
 * draw in update. In the displayers, renderer is the engine's and renderer_ the one drawn with. GL
 * objects are released before the renderer whose context made them.
 */
#include "GPU/platform_specific/OGL/DisplayerImplOGL.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include <unistd.h>

#include "GPU/RenderLayerListEngine.h"
#include "FrameSharing/ZelSyphon.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Service.h"
#include "Graph/SimpleElements/BitmapPin.h"
#include "Model/Layer.h"
#include "Model/Preferences.h"
#include "System/DisplayProperties.h"
#include "System/MonitorService.h"
#include "Tools/AlphaBackgroundProvider.h"

namespace
{
// The window background behind an empty preview (the skin's preview background colour).
const GPU::Color kEmptyPreview(0.11f, 0.11f, 0.12f, 0.0f);
const GPU::Color kEmptyOutput(0.0f, 0.0f, 0.0f, 0.0f);
const GPU::Blending kReplace(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero);
const GPU::Blending kAlphaBlend(GPU::BF_Add, GPU::BSF_SrcAlpha, GPU::BDF_OneMinusSrcAlpha);

bool valid(GPU::Texture2D* texture)
{
    return texture && texture->GetStatus() == 0;
}

std::unique_ptr<GPUSurface> makeQuad(GPU::Renderer& renderer)
{
    const GPU::Vector2DF one(1.0f, 1.0f);
    auto quad = std::make_unique<GPUSurface>(
        renderer, 1, GPU::MeshArraysConfiguration(true, false, {GPU::TCT_2D}), one, one);
    if (quad->GetStatus() != 0)
        return nullptr;
    // Colour and alpha both come from the texture alone, so the picture is drawn unchanged.
    quad->GetMapping()->SetColorCombination(
        0, GPU::SamplerColorCombination(GPU::SCF_Replace, GPU::SCA_TextureColor, GPU::SCA_TextureColor,
                                        GPU::SCA_TextureColor));
    quad->GetMapping()->SetAlphaCombination(
        0,
        GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture, GPU::SAA_Texture));
    return quad;
}

// Makes the renderer's context current for the frame; true when this call opened the frame.
bool beginFrame(GPU::RendererOGL& renderer)
{
    if (renderer.IsInFrame())
    {
        // The frame belongs to an outer caller, who will end it; the false result keeps this user
        // from calling EndFrame. BeginFrame is skipped, so the context has to be made current
        // here.
        renderer.SetCurrentContext(renderer.GetMainContext());
        return false;
    }
    renderer.BeginFrame();
    return true;
}
} // namespace

// ---- DisplayerImplOGL ----

DisplayerImplOGL::~DisplayerImplOGL()
{
    freeRenderer();
}

int DisplayerImplOGL::createRenderer(wxWindow* window, GPU::Renderer& engineRenderer)
{
    if (renderer_)
        return 0;
    MonitorService* monitors = T_Installable<MonitorService>::Instance();
    // The properties survive freeRenderer, so a preview that becomes active again reuses them.
    if (!displayProperties_ && monitors && window)
        displayProperties_.reset(monitors->CreateFromWx(window));
    GPU::Service* service = T_Installable<GPU::Service>::Instance();
    if (!displayProperties_ || !service)
        return -10;
    GPU::Renderer* made = service->CreateRenderer(
        *displayProperties_, GPU::Vector2DI(displayProperties_->width, displayProperties_->height),
        GPU::RendererParameters(), engineRenderer);
    // Null also when nothing was made. A renderer of another type or with an error status is
    // deleted here, so only one with status 0 reaches renderer_.
    auto* ogl = dynamic_cast<GPU::RendererOGL*>(made);
    if (!ogl || ogl->GetStatus() != 0)
    {
        delete made;
        return -10;
    }
    renderer_ = ogl;
    ownsRenderer_ = true;
    return 0;
}

// An owned renderer is freed first. With ownsRenderer_ false, freeRenderer later drops the
// engine's renderer without deleting it. A renderer that is not OpenGL leaves renderer_ null, and
// createQuad then fails.
void DisplayerImplOGL::useRenderer(GPU::Renderer& engineRenderer)
{
    freeRenderer();
    renderer_ = dynamic_cast<GPU::RendererOGL*>(&engineRenderer);
    ownsRenderer_ = false;
}

int DisplayerImplOGL::createQuad()
{
    if (!renderer_)
        return -2;
    quad_ = makeQuad(*renderer_);
    return quad_ ? 0 : -2;
}

int DisplayerImplOGL::createAlphaBackground()
{
    if (!renderer_)
        return -2;
    if (alphaQuad_)
        return 0;
    const GPU::Vector2DI& size = renderer_->GetSize();
    alphaBitmap_.reset(ZelBitmap::CreateBitmap(size.x, size.y, ZBT_ARGB, true));
    if (!alphaBitmap_ || !alphaBitmap_->GetDataPtr())
        return -2;
    // Clears whole rows, padding included, so that the provider adds its background onto
    // transparent black.
    std::memset(alphaBitmap_->GetDataPtr(), 0,
                static_cast<size_t>(alphaBitmap_->GetRowBytes()) * static_cast<size_t>(size.y));
    AlphaBackgroundProvider::Instance()->AddBackgroundToBitmapARGB(*alphaBitmap_);
    alphaTexture_.reset(GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, *alphaBitmap_, 0));
    alphaQuad_ = makeQuad(*renderer_);
    if (!alphaTexture_ || alphaTexture_->GetStatus() != 0 || !alphaQuad_)
        return -2;
    alphaQuad_->SetTexture(0, *alphaTexture_);
    return 0;
}

int DisplayerImplOGL::update(GPU::Texture2D* texture, bool alpha)
{
    if (!renderer_)
        return -10;
    GPU::RendererOGL& renderer = *renderer_;
    bool opened = beginFrame(renderer);
    renderer.BeginScene(-1);
    renderer.SetViewport(GPU::Vector2DI(0, 0), renderer.GetSize());
    if (valid(texture) && quad_)
    {
        // The background goes in opaque first, then the picture is blended over it: at alpha 0.25
        // a pixel is a quarter picture and three quarters background. Without a background quad
        // the picture replaces what was there.
        if (alpha && alphaQuad_)
        {
            renderer.SetBlending(kReplace);
            alphaQuad_->Display();
            renderer.SetBlending(kAlphaBlend);
        }
        else
            renderer.SetBlending(kReplace);
        quad_->SetTexture(0, *texture);
        quad_->Display();
    }
    else
        renderer.ClearColorBuffer(emptyIsBlack_ ? kEmptyOutput : kEmptyPreview);
    renderer.EndScene();
    int result = renderer.Present();
    if (opened)
        renderer.EndFrame();
    // Only negative results of Present are errors; positive ones are reported as 0.
    return result < 0 ? result : 0;
}

// GL objects must be deleted where their context is current, so this has to run while renderer_
// still exists. Without a renderer it does nothing, so Close and the destructors may both reach
// it.
void DisplayerImplOGL::freeObjects()
{
    if (!renderer_)
        return;
    PlatformGL::GLContext* context = renderer_->GetMainContext();
    // Closing may run on another thread than the drawing did: with the context current and locked,
    // and the thread's own context current again afterwards.
    PlatformGL::GLContext* previous = PlatformGL::GLContext::GetCurrent();
    const bool wasCurrent = context && previous == context;
    if (context && !wasCurrent)
    {
        context->Lock();
        context->MakeCurrent();
    }
    quad_.reset();
    alphaQuad_.reset();
    alphaTexture_.reset();
    alphaBitmap_.reset();
    if (context && !wasCurrent)
    {
        // A context can be current in only one thread at a time: it is given up before the unlock,
        // so that the next thread to take the lock can make it current.
        if (previous)
            previous->MakeCurrent();
        else
            PlatformGL::GLContext::ClearCurrent();
        context->Unlock();
    }
}

void DisplayerImplOGL::freeRenderer()
{
    // Needs renderer_ for its context, so it comes before the delete. The null pointer and the
    // cleared flag let a second call pass without effect.
    freeObjects();
    if (ownsRenderer_)
        delete renderer_;
    renderer_ = nullptr;
    ownsRenderer_ = false;
}

// ---- Fullscreen ----

bool FullscreenDisplayerOGL::Init(GPU::Renderer& engineRenderer)
{
    Displayer::Init(engineRenderer);
    useRenderer(engineRenderer);
    emptyIsBlack_ = true;
    return createQuad() == 0;
}

void FullscreenDisplayerOGL::Close()
{
    // The engine owns the renderer: the pointer is dropped, not deleted, and Update then returns
    // -10.
    freeObjects();
    renderer_ = nullptr;
}

int FullscreenDisplayerOGL::Update(GPU::Texture2D* texture)
{
    if (!renderer_)
        return -10;
    // The frame's picture as it stands, read straight to the screen where the renderer can: a
    // full-size draw into the window and its swap cost a software rasteriser what a layer does.
    const bool opened = beginFrame(*renderer_);
    // A result of 1 means the quad must draw the picture instead; a negative one is an error, and
    // others count as shown. The frame opened here is ended before the fallback, since update
    // opens its own.
    const int copied = renderer_->PresentTextureByCopy(valid(texture) ? texture : nullptr);
    if (opened)
        renderer_->EndFrame();
    if (copied != 1)
        return copied < 0 ? copied : 0;
    return update(texture, false);
}

// ---- Master ----

void MasterDisplayerOGL::Close()
{
    // picture_ was made on renderer_ and freeObjects does not cover it, so it is released here, in
    // that context, before freeRenderer deletes the renderer.
    if (renderer_ && picture_)
    {
        PlatformGL::GLContext* context = renderer_->GetMainContext();
        PlatformGL::GLContext* previous = PlatformGL::GLContext::GetCurrent();
        const bool wasCurrent = previous == context;
        if (!wasCurrent)
        {
            context->Lock();
            context->MakeCurrent();
        }
        picture_.reset();
        if (!wasCurrent)
        {
            if (previous)
                previous->MakeCurrent();
            else
                PlatformGL::GLContext::ClearCurrent();
            context->Unlock();
        }
    }
    freeRenderer();
}

// Gives 0 while inactive and also after a drawing, whatever update returned; -100 tells that the
// engine renderer is absent or that the window's renderer or quad could not be made.
int MasterDisplayerOGL::Update(GPU::Texture2D* texture)
{
    if (!active)
    {
        if (hasRenderer())
            Close();
        return 0;
    }
    if (!renderer || (!hasRenderer() && (createRenderer(window, *renderer) != 0 || createQuad() != 0)))
        return -100;
    // At quality 0 nothing is drawn, though the renderer is kept.
    if (Preferences::Instance()->GetPreviewQuality() != 0.0f)
        update(texture, false);
    return 0;
}

int MasterDisplayerOGL::UpdateBitmap(ZelBitmap& picture)
{
    if (!active)
        return Update(nullptr);
    // The texture below is created on renderer_, so the renderer has to be there before Update
    // would make it.
    if (!renderer || (!hasRenderer() && (createRenderer(window, *renderer) != 0 || createQuad() != 0)))
        return -100;
    // Going from 640 x 360 to 640 x 480 makes a new texture; an equal size only refreshes the one
    // there. If none could be made, Update shows the empty colour.
    if (!picture_ || picture_->GetSize().x != picture.GetWidth() ||
        picture_->GetSize().y != picture.GetHeight())
        picture_.reset(GPU::BitmapTexture2D::CreateFromBitmap(*renderer_, picture, 0));
    else
        picture_->Update();
    return Update(picture_.get());
}

// ---- Layer previews ----

bool PreviewDisplayerOGL::Init(GPU::Renderer& engineRenderer)
{
    // Makes no renderer yet: prepare does so at the first update while active.
    return Displayer::Init(engineRenderer);
}

void PreviewDisplayerOGL::inactivate()
{
    freeRenderer();
}

void PreviewDisplayerOGL::Close()
{
    inactivate();
}

// Works in the order of need: the quad and the background are made on the renderer, and the
// background takes its size. The first non-zero result ends it. An existing renderer counts as
// prepared.
int PreviewDisplayerOGL::prepare()
{
    if (!renderer)
        return -10;
    if (hasRenderer())
        return 0;
    if (int result = createRenderer(window, *renderer))
        return result;
    if (int result = createQuad())
        return result;
    return createAlphaBackground();
}

int PreviewDisplayerOGL::Update(BitmapPin& pin, bool alpha)
{
    if (!active)
    {
        if (hasRenderer())
            inactivate();
        return 0;
    }
    if (int result = prepare())
        return result;
    // The layer's preview element gives the picture of the style: the processed picture ("Full"),
    // the source or the icon of an effect alone ("Media").
    if (Preferences::Instance()->GetPreviewStyle() == 0)
        return 0;
    return update(pin.GetTexture(), alpha);
}

int PreviewDisplayerOGL::Update(GPU::Texture2D* texture, bool alpha)
{
    if (!active)
    {
        if (hasRenderer())
            inactivate();
        return 0;
    }
    if (int result = prepare())
        return result;
    // Unlike the overload for a pin, this one draws whatever the preview style is.
    return update(texture, alpha);
}

// ---- Source preview ----

void VisualPreviewDisplayerOGL::Close()
{
    freeRenderer();
}

int VisualPreviewDisplayerOGL::Update(BitmapPin& pin, bool alpha)
{
    return Update(pin.GetTexture(), alpha);
}

int VisualPreviewDisplayerOGL::Update(GPU::Texture2D* texture, bool alpha)
{
    if (!active)
    {
        if (hasRenderer())
            Close();
        return 0;
    }
    if (!renderer)
        return -10;
    if (!hasRenderer())
    {
        MonitorService* monitors = T_Installable<MonitorService>::Instance();
        if (!displayProperties_ && monitors && window)
            displayProperties_.reset(monitors->CreateFromWx(window));
        // A window without a size is no error: the result is 0 and the next update looks again.
        // createRenderer below reuses the properties found here.
        if (!displayProperties_ || displayProperties_->width <= 0 || displayProperties_->height <= 0)
            return 0; // nothing to draw into yet
        if (int result = createRenderer(window, *renderer))
            return result;
        if (int result = createQuad())
            return result;
        if (int result = createAlphaBackground())
            return result;
    }
    return update(texture, alpha);
}

// ---- Program output server ----

VirtualFullscreenDisplayerOGL::~VirtualFullscreenDisplayerOGL()
{
    // The base destructor frees the renderer's objects but does not stop the server. After an
    // earlier Close, available_ is false and this returns at once.
    Close();
}

bool VirtualFullscreenDisplayerOGL::Init(GPU::Renderer& engineRenderer)
{
    // Set before a step can fail, so that Close cleans up after a failed Init too.
    available_ = true; // frame sharing exists on every system this builds for
    Displayer::Init(engineRenderer);
    useRenderer(engineRenderer);
    if (createQuad() != 0 || !renderer_)
        return false;
    // A repeated Init would otherwise leave the earlier server running under the same name.
    ZelSyphonStop(server_);
    server_ = ZelSyphonStart(renderer_->GetMainContext(), ZelSyphonProgramOutputName().c_str(), false);
    return true;
}

void VirtualFullscreenDisplayerOGL::Close()
{
    if (!available_)
        return;
    // The server was started with the renderer's context, so it is stopped before the renderer is
    // let go.
    ZelSyphonStop(server_);
    server_ = nullptr;
    freeObjects();
    renderer_ = nullptr;
    available_ = false;
}

bool VirtualFullscreenDisplayerOGL::IsAvailable()
{
    return available_ && ZelSyphonHasClients(server_);
}

int VirtualFullscreenDisplayerOGL::Update(GPU::Texture2D* texture, GPU::RenderTarget2D*)
{
    if (!available_ || !renderer_ || !server_)
        return 0;
    GPU::RendererOGL& renderer = *renderer_;
    bool opened = beginFrame(renderer);
    const GPU::Vector2DI& size = renderer.GetSize();
    // Between a successful bind and the publish, drawing goes to the server's frame. If the bind
    // fails, nothing is drawn or published, yet a frame opened above is still ended.
    if (ZelSyphonBindToDrawFrameOfSize(server_, static_cast<short>(size.x), static_cast<short>(size.y)))
    {
        renderer.BeginScene(-1);
        if (valid(texture) && quad_)
        {
            renderer.SetBlending(kReplace);
            renderer.SetViewport(GPU::Vector2DI(0, 0), size);
            quad_->SetTexture(0, *texture);
            quad_->Display();
        }
        renderer.EndScene();
        ZelSyphonUnbindAndPublish(server_);
    }
    if (opened)
        renderer.EndFrame();
    return 0;
}

// ---- Zone servers ----

VirtualTessaplanarEditDisplayerOGL::~VirtualTessaplanarEditDisplayerOGL()
{
    Close();
}

bool VirtualTessaplanarEditDisplayerOGL::Init(GPU::Renderer& engineRenderer)
{
    initialised_ = false;
    available_ = true;
    if (!Displayer::Init(engineRenderer))
        return false;
    useRenderer(engineRenderer);
    // syncedChangeCount starts at 0, so -1 makes the first resync run even for a list still at
    // that count.
    lastSeenChangeCount_ = -1;
    if (processId == 0)
        processId = static_cast<int>(getpid());
    initialised_ = renderer_ != nullptr;
    return initialised_;
}

void VirtualTessaplanarEditDisplayerOGL::removeServer(std::map<uint32_t, SyphonRenderData>::iterator it)
{
    ZelSyphonStop(it->second.server);
    it->second.quad.reset();
    // Erasing invalidates the iterator, so a loop must fetch the next one before it calls this.
    servers_.erase(it);
}

// Keeps one server for each zone of kind 3: all are unmarked, those still wanted are marked or
// started, and the rest are removed. Nothing happens until the list's change count moves. Update
// serves only zones with an entry made here, so a new zone is skipped until this has run.
void VirtualTessaplanarEditDisplayerOGL::ResyncServersWithRenderZoneList(RenderLayerListEngine& list)
{
    if (!initialised_ || !renderer_ || list.syncedChangeCount == lastSeenChangeCount_)
        return;
    lastSeenChangeCount_ = list.syncedChangeCount;
    for (auto& [id, data] : servers_)
        data.inUse = false;
    for (auto& [id, zone] : list.zones)
    {
        if (!zone || zone->kind != 3)
            continue;
        auto found = servers_.find(id);
        if (found != servers_.end())
        {
            // The running server is kept, so its readers are not cut off when the list changes.
            found->second.inUse = true;
            continue;
        }
        char name[48];
        // Process 1234 and zone 5 give "_1234_5". Two ints, the underscores and the terminator
        // need at most 25 characters.
        std::snprintf(name, sizeof name, "_%d_%d", processId, static_cast<int>(id));
        SyphonRenderData data;
        data.server = ZelSyphonStart(renderer_->GetMainContext(), name, false);
        data.quad = makeQuad(*renderer_);
        data.inUse = true;
        servers_.emplace(id, std::move(data));
    }
    for (auto it = servers_.begin(); it != servers_.end();)
    {
        auto next = std::next(it);
        if (!it->second.inUse)
            removeServer(it);
        it = next;
    }
}

int VirtualTessaplanarEditDisplayerOGL::Update(RenderLayerListEngine& list, const bool& blank)
{
    if (!initialised_ || !renderer_)
        return -10;
    GPU::RendererOGL& renderer = *renderer_;
    bool began = false, opened = false;
    for (auto& [id, zone] : list.zones)
    {
        // Target B holds the zone's finished picture only after FinishFrame or the last counted
        // LayerDrawn, so this has to run after them.
        if (!zone || zone->kind != 3 || !zone->targetB)
            continue;
        auto found = servers_.find(id);
        if (found == servers_.end())
            continue;
        SyphonRenderData& data = found->second;
        // A zone nobody reads is neither drawn nor read back: the copy of a zone costs a pass and a
        // wait for the GPU each frame. A reader that opens gets the next frame.
        if (!ZelSyphonHasClients(data.server))
            continue;
        // The frame is opened at the first zone with a reader, so a pass without readers opens
        // none.
        if (!began)
        {
            opened = beginFrame(renderer);
            began = true;
        }
        GPU::RenderTarget2D& target = *zone->targetB;
        const GPU::Vector2DI size = target.GetSize();
        if (!ZelSyphonBindToDrawFrameOfSize(data.server, static_cast<short>(size.x),
                                            static_cast<short>(size.y)))
            continue;
        renderer.BeginScene(-1);
        // Blanking still publishes a frame, of transparent black, so readers get an empty picture
        // instead of keeping the last one.
        if (blank || target.GetStatus() != 0 || !data.quad)
            renderer.ClearColorBuffer(GPU::Color(0, 0, 0, 0));
        else
        {
            renderer.SetViewport(GPU::Vector2DI(0, 0), size);
            renderer.SetBlending(kReplace);
            data.quad->SetTexture(0, target);
            data.quad->Display();
        }
        renderer.EndScene();
        ZelSyphonUnbindAndPublish(data.server);
    }
    if (opened)
        renderer.EndFrame();
    return 0;
}

bool VirtualTessaplanarEditDisplayerOGL::IsAvailable()
{
    if (!available_)
        return false;
    for (auto& [id, data] : servers_)
        if (ZelSyphonHasClients(data.server))
            return true;
    return false;
}

void VirtualTessaplanarEditDisplayerOGL::Close()
{
    // Cleared first, so Update and the resync refuse to work from here on. available_ stays set,
    // but with no servers left IsAvailable gives false.
    initialised_ = false;
    if (!available_)
        return;
    while (!servers_.empty())
        removeServer(servers_.begin());
    freeObjects();
    renderer_ = nullptr;
}

// ---- The service ----

DisplayerServiceOGL::~DisplayerServiceOGL() = default;

bool DisplayerServiceOGL::MustUpdatePreviews()
{
    MonitorService* monitors = T_Installable<MonitorService>::Instance();
    const int count = monitors ? monitors->GetCount() : 1;
    // With a fullscreen output, one monitor and exclusive mode the answer is false; a second
    // monitor, or either of the other two off, makes it true. Without a monitor service one
    // monitor is assumed.
    return !(fullscreenOutput && count < 2 && Preferences::Instance()->ExclusiveMode());
}

int DisplayerServiceOGL::UpdateMaster(ZelBitmap& picture)
{
    // No master, or one of another class, gives null here and the result 0.
    auto* displayer = dynamic_cast<MasterDisplayerOGL*>(master.get());
    return displayer ? displayer->UpdateBitmap(picture) : 0;
}

// ---- Creation ----

MasterDisplayer* MasterDisplayer::Create(wxWindow* window)
{
    // The caller owns what the Create functions return; DisplayerService holds its master in a
    // unique_ptr.
    return new MasterDisplayerOGL(window);
}
PreviewDisplayer* PreviewDisplayer::Create(wxWindow* window)
{
    return new PreviewDisplayerOGL(window);
}
FullscreenDisplayer* FullscreenDisplayer::Create()
{
    // Takes no window, as this displayer draws with the engine's renderer.
    return new FullscreenDisplayerOGL();
}
VirtualFullscreenDisplayer* VirtualFullscreenDisplayer::Create()
{
    return new VirtualFullscreenDisplayerOGL();
}
VisualPreviewDisplayer* VisualPreviewDisplayer::Create(wxWindow* window)
{
    return new VisualPreviewDisplayerOGL(window);
}
VirtualTessaplanarEditDisplayer* VirtualTessaplanarEditDisplayer::Create()
{
    // No server runs yet; ResyncServersWithRenderZoneList starts them after Init.
    return new VirtualTessaplanarEditDisplayerOGL();
}
