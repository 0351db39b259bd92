#include "UIBase/Widgets/ZelBackBufferWidget.h"

#include <dlfcn.h>

#include <algorithm>
#include <set>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <boost/scoped_ptr.hpp>

#include "ColorMatching/ColorMatching.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/BitmapTexture3D.h"
#include "GPUService/Shader.h"
#include "GPUService/ShaderProgram.h"
#include "GPUService/GPUSurface.h"
#include "GPUService/Mapping.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "Model/Preferences.h"
#include "System/BlitterService.h"
#include "System/DisplayProperties.h"
#include "System/MonitorService.h"
#include "UIBase/Events/ZelEvents.h"

namespace
{
std::unique_ptr<GPU::Renderer>& mainRenderer()
{
    static std::unique_ptr<GPU::Renderer> renderer;
    return renderer;
}

// The display's colour matching, one set for every GPU-drawn widget, made with the main renderer
// for the first widget that draws and again only while one of the three is missing.
struct ColorMatchingSet
{
    boost::scoped_ptr<GPU::PixelShader> shader;
    boost::scoped_ptr<GPU::ShaderProgram> program;
    boost::scoped_ptr<GPU::BitmapTexture3D> lookup;
    bool Usable() const { return shader && program && lookup && lookup->GetStatus() == 0; }
    void Reset()
    {
        program.reset();
        shader.reset();
        lookup.reset();
    }
};
ColorMatchingSet& colorMatching()
{
    static ColorMatchingSet set;
    return set;
}

// The widgets that hold a renderer, so that a mode change or the close can free them all.
std::set<ZelBackBufferWidget*>& gpuWidgets()
{
    static std::set<ZelBackBufferWidget*> widgets;
    return widgets;
}

// Readies a widget's native window for a renderer. The toolkit paints a window through an
// off-screen buffer that it copies over the window when the paint ends, which would cover what the
// renderer presented: a GPU-drawn widget's window is painted straight. And the toolkit's own
// requests (the window's latest size above all) reach the X server before the renderer asks it
// for the window's geometry. GTK and GDK are loaded by the toolkit; their entry points are looked
// up at run time so that no GTK development files are needed to build.
void prepareNativeWindow(wxWindow& window)
{
    using SetDoubleBuffered = void (*)(void*, int);
    using DefaultDisplay = void* (*)();
    using SyncDisplay = void (*)(void*);
    static auto setDoubleBuffered =
        reinterpret_cast<SetDoubleBuffered>(dlsym(RTLD_DEFAULT, "gtk_widget_set_double_buffered"));
    static auto defaultDisplay =
        reinterpret_cast<DefaultDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static auto syncDisplay = reinterpret_cast<SyncDisplay>(dlsym(RTLD_DEFAULT, "gdk_display_sync"));
    if (setDoubleBuffered && window.m_wxwindow)
        setDoubleBuffered(window.m_wxwindow, 0);
    if (defaultDisplay && syncDisplay)
        if (void* display = defaultDisplay())
            syncDisplay(display);
}

bool enableOpenGLUI()
{
    Preferences* preferences = Preferences::Instance();
    return preferences && preferences->GetEnableOpenGLUI();
}
} // namespace

wxBEGIN_EVENT_TABLE(ZelBackBufferEventHandlers, wxEvtHandler) EVT_SIZE(ZelBackBufferEventHandlers::onSize)
    EVT_MOVE(ZelBackBufferEventHandlers::onMove) EVT_ERASE_BACKGROUND(ZelBackBufferEventHandlers::onErase)
        EVT_PAINT(ZelBackBufferEventHandlers::onPaint)
            EVT_COMMAND(wxID_ANY, ZEL_EVENT_REFRESHBACKGROUND,
                        ZelBackBufferEventHandlers::onRefreshBackground) wxEND_EVENT_TABLE()

                void ZelBackBufferEventHandlers::onSize(wxSizeEvent& event)
{
    widget_.onSize(event);
}

void ZelBackBufferEventHandlers::onMove(wxMoveEvent& event)
{
    widget_.onMove(event);
}

void ZelBackBufferEventHandlers::onErase(wxEraseEvent&)
{
    widget_.onErase();
}

void ZelBackBufferEventHandlers::onPaint(wxPaintEvent&)
{
    widget_.onPaint();
}

void ZelBackBufferEventHandlers::onRefreshBackground(wxCommandEvent&)
{
    widget_.RefreshBackground();
}

ZelBackBufferWidget::ZelBackBufferWidget(wxWindow* window, bool gpu)
    : window_(window), gpuDrawing_(gpu && enableOpenGLUI()), handlers_(new ZelBackBufferEventHandlers(*this))
{
    if (window_)
    {
        window_->PushEventHandler(handlers_);
        window_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    }
}

ZelBackBufferWidget::~ZelBackBufferWidget()
{
    if (window_)
        window_->RemoveEventHandler(handlers_);
    delete handlers_;
    window_ = nullptr;
    ReleaseGPUData();
}

void ZelBackBufferWidget::PrepareFinalBackBufferWidgets(const DisplayProperties& display)
{
    if (!enableOpenGLUI())
        return;
    GPU::Service* service = T_Installable<GPU::Service>::Instance();
    if (!service)
        return;
    // The main renderer only holds the shared objects: it draws into no window.
    DisplayProperties offscreen;
    offscreen.width = std::max(1, display.width);
    offscreen.height = std::max(1, display.height);
    offscreen.refreshRate = display.refreshRate;
    mainRenderer().reset();
    mainRenderer().reset(service->CreateRenderer(offscreen, GPU::Vector2DI(offscreen.width, offscreen.height),
                                                 GPU::RendererParameters()));
    if (!mainRenderer())
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Error: no renderer for the OpenGL drawn interface; the widgets draw without it");
}

void ZelBackBufferWidget::CleanupFinalBackBufferWidgets()
{
    ApplicationModeChanged();
    if (!mainRenderer())
    {
        colorMatching().Reset();
        return;
    }
    // The colour matching objects go with the main renderer's context current.
    mainRenderer()->BeginFrame();
    colorMatching().Reset();
    mainRenderer()->EndFrame();
    mainRenderer().reset();
}

GPU::Renderer* ZelBackBufferWidget::GetMainRenderer()
{
    return mainRenderer().get();
}

void ZelBackBufferWidget::ApplicationModeChanged()
{
    const std::set<ZelBackBufferWidget*> widgets = gpuWidgets();
    for (ZelBackBufferWidget* widget : widgets)
        widget->ReleaseGPUData();
}

void ZelBackBufferWidget::ReleaseGPUData()
{
    gpuWidgets().erase(this);
    gpuCanvas_.reset();
    if (!renderer_)
        return;
    // The objects go with the renderer's context current.
    renderer_->BeginFrame();
    texture_.reset();
    surface_.reset();
    renderer_->EndFrame();
    uploadBitmap_.reset();
    renderer_.reset();
    displayProperties_.reset();
}

bool ZelBackBufferWidget::IsColorMatching()
{
    return colorMatching().Usable();
}

bool ZelBackBufferWidget::allocateGPUData()
{
    if (renderer_)
        return true;
    GPU::Renderer* main = mainRenderer().get();
    GPU::Service* service = T_Installable<GPU::Service>::Instance();
    MonitorService* monitors = T_Installable<MonitorService>::Instance();
    if (gpuFailed_ || !main || !service || !monitors || !window_)
        return false;
    ColorMatchingSet& matching = colorMatching();
    if (!matching.Usable() && main->BeginFrame() == 0)
    {
        ColorMatching::CreateColorMatchingObjects(*window_, *main, matching.shader, matching.program,
                                                  matching.lookup);
        main->EndFrame();
    }
    displayProperties_.reset(monitors->CreateFromWx(window_));
    prepareNativeWindow(*window_);
    const wxSize size = window_->GetClientSize();
    if (!displayProperties_ || !displayProperties_->view || size.x <= 0 || size.y <= 0)
    {
        displayProperties_.reset();
        return false;
    }
    std::unique_ptr<GPU::Renderer> renderer(service->CreateRenderer(
        *displayProperties_, GPU::Vector2DI(size.x, size.y), GPU::RendererParameters(), *main));
    if (!renderer || renderer->GetStatus() != 0)
    {
        // Once is enough: the widget paints through the toolkit from now on.
        static bool told = false;
        if (!told)
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Error: a widget could not make its renderer; it draws without OpenGL");
        told = true;
        gpuFailed_ = true;
        displayProperties_.reset();
        return false;
    }
    renderer->BeginFrame();
    // Unit 0 holds the widget's picture, unit 1 the colour lookup table; the table's unit must
    // exist in the mapping (a sampler with no texture reads black) and the shader program must be
    // bound before the mapping, which hands each unit to its sampler of the program.
    auto surface =
        std::make_unique<GPUSurface>(*renderer, 2, GPU::MeshArraysConfiguration(false, false, {GPU::TCT_2D}),
                                     GPU::Vector2DF(1.0f, 1.0f), GPU::Vector2DF(1.0f, 1.0f));
    surface->GetMapping()->SetColorCombination(
        0, GPU::SamplerColorCombination(GPU::SCF_Replace, GPU::SCA_TextureColor, GPU::SCA_TextureColor,
                                        GPU::SCA_TextureColor));
    surface->GetMapping()->SetAlphaCombination(
        0,
        GPU::SamplerAlphaCombination(GPU::SAF_Replace, GPU::SAA_Texture, GPU::SAA_Texture, GPU::SAA_Texture));
    renderer->EndFrame();
    if (surface->GetStatus() != 0)
    {
        gpuFailed_ = true;
        displayProperties_.reset();
        return false;
    }
    renderer_ = std::move(renderer);
    surface_ = std::move(surface);
    gpuWidgets().insert(this);
    return true;
}

void ZelBackBufferWidget::presentCanvas(bool canvasIsNew)
{
    BlitterService* blitter = T_Installable<BlitterService>::Instance();
    if (!renderer_ || !gpuCanvas_ || !blitter)
        return;
    GPU::Renderer& renderer = *renderer_;
    if (renderer.BeginFrame() != 0)
        return;
    const int width = gpuCanvas_->GetWidth();
    const int height = gpuCanvas_->GetHeight();
    if (canvasIsNew || !texture_ || !uploadBitmap_)
    {
        texture_.reset();
        uploadBitmap_.reset(ZelBitmap::CreateBitmap(width, height, ZBT_ARGB, true));
        if (uploadBitmap_)
            texture_.reset(GPU::BitmapTexture2D::CreateFromBitmap(renderer, *uploadBitmap_, 0UL));
    }
    if (!texture_ || texture_->GetStatus() != 0)
    {
        renderer.EndFrame();
        return;
    }
    wxImage picture = gpuCanvas_->ConvertToImage();
    blitter->Blit(picture, *uploadBitmap_);
    texture_->Update();
    renderer.SetViewport(GPU::Vector2DI(0, 0), GPU::Vector2DI(width, height));
    renderer.BeginScene(-1);
    renderer.SetBlending(GPU::Blending(GPU::BF_Add, GPU::BSF_One, GPU::BDF_Zero));
    surface_->SetTexture(0, *texture_);
    // The program and the table belong to the main renderer, whose objects this renderer shares:
    // the program is bound as a shared one. The table goes on unit 1 only while the program is
    // bound; left there without it, the fixed-function stage would replace the picture by the
    // table's first texel (black).
    const ColorMatchingSet& matching = colorMatching();
    const bool matched = matching.Usable() && renderer.BindShaderProgram(*matching.program, true) == 0;
    if (matched)
        surface_->SetTexture(1, *matching.lookup);
    else
        surface_->ClearTexture(1);
    surface_->Display();
    if (matched)
        renderer.UnbindShaderProgram();
    renderer.EndScene();
    if (renderer.Present() == 0)
        ++gpuPresents_;
    renderer.EndFrame();
}

void ZelBackBufferWidget::RefreshBackground()
{
    backBuffer_ = wxBitmap();
    if (!window_)
        return;
    for (wxWindow* child : window_->GetChildren())
    {
        wxCommandEvent event(ZEL_EVENT_REFRESHBACKGROUND, 0);
        event.SetEventObject(window_);
        event.StopPropagation();
        child->GetEventHandler()->ProcessEvent(event);
    }
}

void ZelBackBufferWidget::UpdateBackBuffer()
{
    if (!initialised_ || backBuffer_.IsOk())
        return;
    doCreateBackBuffer(backBuffer_);
    if (!backBuffer_.IsOk())
        return;
    wxMemoryDC dc(backBuffer_);
    doEraseBackBuffer(dc);
    doPaintBackground(dc);
}

wxBitmap ZelBackBufferWidget::Picture()
{
    UpdateBackBuffer();
    if (!backBuffer_.IsOk())
        return wxBitmap();
    wxBitmap picture(backBuffer_.GetWidth(), backBuffer_.GetHeight());
    wxMemoryDC dc(picture);
    onPaintDC(dc);
    return picture;
}

const wxBitmap& ZelBackBufferWidget::GetBackBuffer()
{
    if (initialised_ && !backBuffer_.IsOk())
        UpdateBackBuffer();
    return backBuffer_;
}

void ZelBackBufferWidget::ScreenToWidget(wxPoint& point) const
{
    if (window_)
        point = window_->ScreenToClient(point);
}

void ZelBackBufferWidget::doCreateBackBuffer(wxBitmap& bitmap)
{
    if (!window_)
        return;
    const wxSize size = window_->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (bitmap.IsOk() && bitmap.GetWidth() == size.x && bitmap.GetHeight() == size.y)
        return;
    bitmap.Create(size.x, size.y);
}

void ZelBackBufferWidget::ZelFreeze()
{
    ++freezeCount_;
}

void ZelBackBufferWidget::ZelThaw()
{
    if (freezeCount_ > 0 && --freezeCount_ > 0)
        return;
    if (!window_)
        return;
    if (pendingMove_)
        window_->GetEventHandler()->AddPendingEvent(*pendingMove_);
    pendingMove_.reset();
    if (pendingSize_)
    {
        window_->GetEventHandler()->AddPendingEvent(*pendingSize_);
        pendingSize_.reset();
        return;
    }
    if (repaintPending_)
    {
        repaintPending_ = false;
        window_->Refresh(true);
    }
}

void ZelBackBufferWidget::onSize(wxSizeEvent& event)
{
    if (!initialised_)
        return;
    if (ZelIsFrozen())
    {
        pendingSize_ = std::make_unique<wxSizeEvent>(event);
        return;
    }
    RefreshBackground();
    gpuCanvas_.reset();
    if (renderer_ && renderer_->GetSize() != GPU::Vector2DI(event.GetSize().x, event.GetSize().y))
    {
        // A window surface takes its size when it is made, and the native window reaches its new
        // size only after the toolkit's layout: the toolkit paints until the sizes settle, then a
        // renderer of the new size is made.
        ReleaseGPUData();
        if (!settleTimer_)
        {
            settleTimer_ = std::make_unique<wxTimer>();
            settleTimer_->Bind(wxEVT_TIMER,
                               [this](wxTimerEvent&)
                               {
                                   if (window_)
                                       window_->Refresh(true);
                               });
        }
        settleTimer_->StartOnce(kSizeSettleMs);
    }
    if (window_)
        window_->Refresh(true);
    event.Skip();
}

void ZelBackBufferWidget::onMove(wxMoveEvent& event)
{
    if (!initialised_)
        return;
    if (ZelIsFrozen())
    {
        pendingMove_ = std::make_unique<wxMoveEvent>(event.GetPosition(), event.GetEventType());
        pendingMove_->SetId(event.GetId());
        return;
    }
    RefreshBackground();
    gpuCanvas_.reset();
    if (window_)
        window_->Refresh(true);
    event.Skip();
}

void ZelBackBufferWidget::onErase()
{
    if (!initialised_)
        return;
    if (ZelIsFrozen())
        repaintPending_ = true;
    else
        UpdateBackBuffer();
}

void ZelBackBufferWidget::onPaint()
{
    if (!initialised_ || !window_)
    {
        // A paint event must still validate the window, or the toolkit asks again at once.
        if (window_)
            wxPaintDC dc(window_);
        return;
    }
    const bool settling = settleTimer_ && settleTimer_->IsRunning();
    const bool gpu = gpuDrawing_ && !settling && allocateGPUData();
    bool canvasIsNew = false;
    const wxSize size = window_->GetClientSize();
    if (gpu && !gpuCanvas_ && size.x > 0 && size.y > 0)
    {
        gpuCanvas_ = std::make_unique<wxBitmap>(size.x, size.y);
        canvasIsNew = true;
    }
    if (ZelIsFrozen())
    {
        repaintPending_ = true;
        wxPaintDC dc(window_);
        return;
    }
    UpdateBackBuffer();
    if (gpu && gpuCanvas_)
    {
        if (!backBuffer_.IsOk())
            return;
        {
            wxMemoryDC dc(*gpuCanvas_);
            onPaintDC(dc);
        }
        presentCanvas(canvasIsNew);
        return;
    }
    wxAutoBufferedPaintDC dc(window_);
    if (!backBuffer_.IsOk())
        return;
    onPaintDC(dc);
}

void ZelBackBufferWidget::onPaintDC(wxDC& dc)
{
    doScrollDc(dc);
    dc.DrawBitmap(backBuffer_, 0, 0, false);
    doPaintForeground(dc);
}

const wxBitmap& ZelTransparencyWidget::GetBackBuffer()
{
    // Without a parent back buffer to see through to, the widget's own is the answer.
    if (mode_ == 1 || !parentBackBuffer_)
        return ZelBackBufferWidget::GetBackBuffer();
    return parentBackBuffer_->GetBackBuffer();
}

void ZelTransparencyWidget::ScreenToWidget(wxPoint& point) const
{
    if (mode_ == 1 || !parentBackBuffer_)
    {
        ZelBackBufferWidget::ScreenToWidget(point);
        return;
    }
    parentBackBuffer_->ScreenToWidget(point);
}

void ZelTransparencyWidget::doEraseBackBuffer(wxDC& dc)
{
    wxWindow* window = GetBoundWindow();
    if (!window)
        return;
    if (!parentBackBuffer_ || parentBackBuffer_ == this)
    {
        dc.SetBackground(wxBrush(window->GetBackgroundColour()));
        dc.Clear();
        return;
    }
    const wxSize size = window->GetSize();
    const wxBitmap& parent = parentBackBuffer_->GetBackBuffer();
    if (!parent.IsOk())
        return;
    wxPoint origin = window->GetScreenPosition();
    parentBackBuffer_->ScreenToWidget(origin);
    if (origin.x < 0 || origin.x >= parent.GetWidth() || origin.y < 0 || origin.y >= parent.GetHeight() ||
        size.x <= 0 || size.y <= 0)
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(parent);
    dc.Blit(0, 0, size.x, size.y, &source, origin.x, origin.y, wxCOPY, false);
}
