#include "Application/EngineAdapter.h"
#include "Model/ApplicationModes.h"

#include "Framework/EngineThread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <functional>
#include <iterator>
#include <optional>
#include <exception>
#include <thread>
#include <tuple>
#include <unistd.h>

#include <wx/window.h>

#include "Application/DisplayerService.h"
#include "Application/EngineFrameTimings.h"
#include "Application/TQIntegrationService.h"
#include "Application/TextureToBitmapManager.h"
#include "Effects/EffectLibrary.h"
#include "Generators/GeneratorLibrary.h"
#include "Framework/Breakpad.h"
#include "Framework/Trace.h"
#include "Framework/ZelBitmap.h"
#include "GL/GLContext.h"
#include "GPU/GPUEnginePreferencesService.h"
#include "GPU/GPUResourceService.h"
#include "GPU/RenderLayerListEngine.h"
#include "GPU/RenderTargetPool.h"
#include "GPUService/BitmapTexture2D.h"
#include "GPUService/OGL/RendererOGL.h"
#include "GPUService/OGL/TextureImplOGL.h"
#include "GPUService/OGL/Zel_NSOpengGLView.h"
#include "GPUService/RenderTarget2D.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "Graph/Base/Graph.h"
#include "Graph/Base/GraphInitParams.h"
#include "Graph/RUDGraph.h"
#include "Graph/RUDPreviewGraph.h"
#include "Graph/RUDSharedBitmapPin.h"
#include "Graph/RUDSourceElement.h"
#include "Model/FourCC.h"
#include "Model/MasterControl.h"
#include "Services/VisualSources/QuartzComposer/QuartzComposerService.h"
#include "Model/ModelHost.h"
#include "Model/Preferences.h"
#include "Model/VisualLibrary.h"
#include "Services/TempoService.h"
#include "SourceController/SourceControllerService.h"
#include "Services/VisualSources/VisualSourceService.h"
#include "System/DisplayProperties.h"
#include "System/Monitor.h"
#include "System/MonitorService.h"
#include "Framework/TimeService.h"
#include "System/SysTime.h"
#include "Transitions/TransitionLibrary.h"

namespace
{
using Timed = EngineFrameTimings::Scope;

uint32_t Milliseconds()
{
    if (SysTime* time = SysTime::Instance())
        return static_cast<uint32_t>(time->GetMilliSecs());
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void LogException(const char* file, unsigned long line)
{
    // Breakpad::ReportException logs "Exception [%s]" or "Unknown exception" and writes the
    // report of the run.
    Breakpad::ReportException(file, line);
}

// New properties of the display that shows the window (the main display without one), windowed,
// with the given size.
DisplayProperties* WindowProperties(wxWindow* window, int width, int height)
{
    MonitorService* monitors = MonitorService::Instance();
    DisplayProperties* properties = monitors ? monitors->CreateFromWx(window) : nullptr;
    if (!properties)
        properties = new DisplayProperties();
    properties->inFullscreen = false;
    properties->width = width;
    properties->height = height;
    return properties;
}
} // namespace

EngineAdapter::EngineAdapter()
    : SysThread("Engine"), GPU::TextureAllocator(L"EngineAdapter"), graph_(RUDGraph::Instance()),
      effects_(EffectLibrary::Instance()), transitions_(TransitionLibrary::Instance())
{
    // Made here, on the UI thread (Instance() is not thread-safe): the engine thread uses them.
    MasterControl::Instance();
    Preferences::Instance();
    TempoService::Instance();
    VisualSourceService::Instance();
    GPUResourceService::Instance();
    RenderTargetPool::Instance();
    SourceControllerService::Instance();
    TextureToBitmapManagerPool::Instance();
}

EngineAdapter::~EngineAdapter()
{
    // The registry frees the driver at exit; a running engine thread must not outlive it.
    if (threadStarted_ && !IsFinished())
        Stop();
    releaseDisplayProperties();
}

void EngineAdapter::SetMode(bool fullscreen, wxWindow* window)
{
    fullscreen_ = fullscreen;
    if (window)
        window_ = window;
}

void EngineAdapter::releaseDisplayProperties()
{
    // The fullscreen monitor's properties belong to the monitor.
    if (displayProperties_ &&
        !(fullscreenMonitor_ && fullscreenMonitor_->GetDisplayProperties() == displayProperties_))
        delete displayProperties_;
    displayProperties_ = nullptr;
}

void EngineAdapter::notifySurfaceLost()
{
    SurfaceLostEvent event;
    SetChanged();
    NotifyObservers(&event);
}

void EngineAdapter::setState(State state)
{
    state_.store(state);
    if (stateListener_)
        stateListener_(state);
}

void EngineAdapter::fail()
{
    setState(Failed);
    if (!failureNotified_.exchange(true))
        notifySurfaceLost();
}

bool EngineAdapter::chooseMappingOutput(Preferences& preferences)
{
    TQIntegrationService* service = TQIntegrationService::Instance();
    integrationMode_ = service ? service->GetMode() : 1;
    exclusive_ = false;
    bool windowed = true;
    if (service && integrationMode_ != 1)
    {
        service->RegenerateGPULayout();
        if (fullscreen_ && !service->InTheMappingFileAreThereAnyFullscreenWindowsEnabled())
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"Engine: Start: Warning there are no fullscreen displays enabled in the "
                           L"mapping file!");
            fullscreen_ = false;
        }
        else if (fullscreen_)
        {
            TQINTEGRATION_INTEGRATION_OPTIONS options;
            options.showCursor = preferences.GetHideCursor() ? 0 : 1;
            integrationEngine_.reset(service->CreateIntServiceEngine(options));
            if (!integrationEngine_)
            {
                Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                               L"Engine: Start: FAILURE: integrated mode could not get dll functions.");
                Breakpad::Dump();
                fullscreen_ = false;
                releaseDisplayProperties();
                fail();
                return false;
            }
            windowed = false;
        }
    }
    if (windowed)
    {
        const GPU::Vector2DI size = GPUEnginePreferencesService::Instance()->GetFullScreenSize();
        displayProperties_ = WindowProperties(window_, size.x, size.y);
        gpuAdapterPreference_ = preferences.GetVideoMappingGPUAdapterPreference();
    }
    return true;
}

bool EngineAdapter::chooseDisplayOutput(Preferences& preferences)
{
    const PreferenceParams params = preferences.GetParams();
    Monitor* selected = preferences.GetSelectedMonitor();
    int width = params.fullScreenWidth, height = params.fullScreenHeight;
    if (selected && selected->GetInfo().screenCount > 1)
    {
        width = params.bestResWidth;
        height = params.bestResHeight;
    }
    exclusive_ = params.exclusiveMode;
    // The output is paced to the selected display's refresh where the display tells it.
    displayHertz_ = selected ? static_cast<double>(selected->GetInfo().refreshRate) : 0.0;
    integrationMode_ = 2;
    gpuAdapterPreference_ = -1;
    if (!fullscreen_)
    {
        displayProperties_ = WindowProperties(window_, width, height);
        return true;
    }
    if (!selected)
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"The monitor selected for display has been disabled or disconnected");
        return false;
    }
    FullscreenProperties fullscreen;
    fullscreen.width = params.fullScreenWidth;
    fullscreen.height = params.fullScreenHeight;
    fullscreen.exclusive = exclusive_;
    fullscreen.fitToScreen = params.fitToScreen;
    fullscreen.hideMenuBar = preferences.GetTimingSource() == 1 ? true : params.hideMenubar;
    fullscreen.hideCursor = params.hideCursor;
    fullscreen.flag = selected->GetInfo().flag;
    wxWindow* focused = wxWindow::FindFocus();
    if (!selected->StartFullscreenDisplay(&fullscreen))
        return false;
    fullscreenMonitor_ = selected;
    displayProperties_ = selected->GetDisplayProperties();
    if (displayProperties_)
        displayProperties_->multiScreenArrangement = params.multiMonitorArrangement;
    if (focused)
        focused->SetFocus();
    return true;
}

bool EngineAdapter::startThread()
{
    // The layers' sources follow the display's refresh only on a fullscreen output, the state
    // settled by the output's choice.
    RUDSourceElement::SetFullscreen(fullscreen_);
    setState(Starting);
    frameCounter_.Reset();
    timings_.Reset();
    // A bench of the running program asks for the phases of the frames in its log.
    if (std::getenv("MORVANE_ENGINE_TIMINGS"))
        timings_.SetEnabled(true);
    loggedTimings_ = {};
    averageRate_.store(0.0f);
    frames_.store(0);
    masterUpdated_ = false;
    effectsPrepared_ = false;
    newPictureFrames_ = 0;
    layerNewPictures_ = {};
    playedLayers_ = 0;
    period_.store(0);
    frequency_.store(0.0f);
    VisualLibrary::SetEngineRunning(true);
    threadStarted_ = true;
    if (SysThread::Start())
        return true;
    threadStarted_ = false;
    VisualLibrary::SetEngineRunning(false);
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"Engine: Start: the engine thread could not be started");
    fail();
    return false;
}

bool EngineAdapter::Start()
{
    if (threadStarted_ && !IsFinished())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Engine: Start: the engine thread of the previous run has not finished");
        return false;
    }
    try
    {
        displayHertz_ = 0.0;
        // What the previous run left.
        if (fullscreenMonitor_)
            fullscreenMonitor_->StopFullscreenDisplay();
        releaseDisplayProperties();
        fullscreenMonitor_ = nullptr;
        integrationEngine_.reset();
        failureNotified_.store(false);

        // The output: the mapping's windows or engine, or a display of the machine (a window or
        // fullscreen).
        Preferences& preferences = *Preferences::Instance();
        displayOutputMode_ = preferences.GetVideoMappingMode();
        if (!(displayOutputMode_ == DisplayOutputMode_Mapping ? chooseMappingOutput(preferences)
                                                              : chooseDisplayOutput(preferences)))
            return false;
        if (!displayProperties_ && !integrationEngine_)
            throw std::runtime_error("no display properties for the output");
        return startThread();
    }
    catch (...)
    {
        // A start that threw has started nothing: report it as the failure it is.
        LogException(__FILE_NAME__, __LINE__);
        if (fullscreenMonitor_)
            fullscreenMonitor_->StopFullscreenDisplay();
        releaseDisplayProperties();
        fullscreenMonitor_ = nullptr;
        integrationEngine_.reset();
        fail();
        return false;
    }
}

bool EngineAdapter::createRenderer()
{
    if (displayOutputMode_ == DisplayOutputMode_Mapping && integrationEngine_)
    {
        releaseDisplayProperties();
        integrationEngine_->CreateSlaveDisplayProperties(&displayProperties_, window_);
    }
    GPU::RendererParameters parameters;
    if (displayProperties_ && displayProperties_->inFullscreen)
        parameters.flag = true;
    parameters.value = 0;
    renderer_.reset();
    GPU::Service* service = GPU::Service::Instance();
    if (service && displayProperties_)
        renderer_.reset(service->CreateRenderer(
            *displayProperties_, GPU::Vector2DI(displayProperties_->width, displayProperties_->height),
            parameters));
    if (renderer_ && renderer_->GetStatus() == 0)
    {
        if (!integrationEngine_)
            return true;
        // The library's contexts share this renderer's textures: the zone pictures it shows.
        auto* renderer = dynamic_cast<GPU::RendererOGL*>(renderer_.get());
        PlatformGL::GLContext* context = renderer ? renderer->GetMainCocoaContext() : nullptr;
        if (context && integrationEngine_->LaunchEngine(context->GetEGLContext()) >= 0)
            return true;
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"EngineAdapter: CreateRenderer: Failed to launch the DLL engine.");
        Breakpad::Dump();
        releaseDisplayProperties();
        fail();
        return false;
    }
    renderer_.reset();
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", L"ERROR: Could not create renderer");
    Breakpad::Dump();
    fail();
    return false;
}

GPU::Vector2DI EngineAdapter::outputSize() const
{
    return GPU::Vector2DI(displayProperties_ ? displayProperties_->width : 0,
                          displayProperties_ ? displayProperties_->height : 0);
}

GPU::Vector2DI EngineAdapter::poolSize() const
{
    // A display of the machine spread over several screens renders the whole arrangement.
    GPU::Vector2DI size = outputSize();
    if (displayOutputMode_ != DisplayOutputMode_OwnDisplays || !displayProperties_ ||
        !displayProperties_->multiScreen)
        return size;
    const int n = displayProperties_->additionalScreens;
    switch (displayProperties_->multiScreenArrangement)
    {
    case 1: // in a row
        size.x *= n + 1;
        break;
    case 2: // in a column
        size.y *= n + 1;
        break;
    case 3: // two rows
        size.x *= (n + 1) / 2;
        size.y *= 2;
        break;
    case 4: // two columns
        size.x *= 2;
        size.y *= (n + 1) / 2;
        break;
    default:
        break;
    }
    return size;
}

const wchar_t* EngineAdapter::startResources(GraphInitParams& params, int& period)
{
    auto displayers = [&]
    {
        converter_ = std::make_unique<TextureToBitmapManager>(*renderer_);
        // The master preview shows the frame before the one just drawn: the engine goes on to the
        // next frame while the rasteriser finishes this one.
        converter_->SetOneFrameLate(true);
        converterSize_ = outputSize();
        converter_->RegisterBitmapSize(converterSize_);
        TextureToBitmapManagerPool::Instance()->AddConverter("output", converter_.get());
        DisplayerService* service = DisplayerService::Instance();
        return !service || service->Init(*renderer_);
    };
    auto pool = [&]
    {
        if (!RenderTargetPool::Instance()->Init(*renderer_, poolSize()))
            return false;
        SourceControllerService::Instance()->Init(*renderer_);
        return true;
    };
    // In this order, each needing the ones before; the first that fails names the failure.
    const struct
    {
        std::function<bool()> run;
        const wchar_t* error;
    } steps[] = {
        {[&] { return GPUResourceService::Instance()->CreateResources(*renderer_); },
         L"ERROR: Failed initializing GPU resource service"},
        {displayers, L"ERROR: Failed to start ddisplayer service"},
        {[&] { return effects_->OnGraphInit(params); }, L"ERROR: Failed initializing effect library"},
        {[&] { return transitions_->OnGraphInit(params); }, L"ERROR: Failed initializing transition library"},
        {[&] { return QuartzComposerService::Instance()->OnRendererInit(*renderer_); }, L""},
        // A generator that cannot initialise only cannot start: the engine starts without it.
        {[&] { return GeneratorLibrary::Instance()->OnGraphInit(params) || true; }, L""},
        {pool, L"ERROR: Failed initializing render target pool"},
        {[&] { return graph_->Init(params); }, L"ERROR: Failed initializing the graph"},
        {[&] { return graph_->Start(); }, L"ERROR: Failed starting the graph"},
        {[&] { return !previewGraph_ || previewGraph_->Init(params); },
         L"ERROR: Failed initializing the visual preview graph"},
        {[&] { return !previewGraph_ || previewGraph_->Start(); },
         L"ERROR: Failed starting the visual preview graph"},
    };
    for (const auto& step : steps)
        if (!step.run())
            return step.error;
    period = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(FramePeriod(mappingFullscreen(), 0.0)).count());
    return nullptr;
}

bool EngineAdapter::startEngine(int& period)
{
    period = 16;
    try
    {
        if (!createRenderer())
            return false;
        if (integrationEngine_ && integrationEngine_->InitGraph(*renderer_) < 0)
        {
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"EngineAdapter: FAILED to init the dll engine graph");
            fail();
            return false;
        }
        frequency_.store(static_cast<float>(renderer_->GetFrequency()));
        GraphInitParams params;
        params.renderer = renderer_.get();
        params.mappingMode = displayOutputMode_;
        if (const wchar_t* error = startResources(params, period))
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", error);
        else
        {
            period_.store(period);
            setState(Running);
        }
    }
    catch (...)
    {
        LogException(__FILE_NAME__, __LINE__);
    }
    if (state_.load() != Running)
        fail();
    // True even after a failure here: Execute then skips the loop and closes what was opened.
    return renderer_ != nullptr;
}

bool EngineAdapter::Execute()
{
    // Engine-thread-only classes check their callers against this mark in debug builds.
    EngineThread::Scope engineThread;
    threadId_.store(static_cast<long>(gettid()));
    int period = 16;
    const bool started = startEngine(period);
    if (started)
    {
        if (state_.load() == Running && !shouldTerminate())
        {
            pacer_.SetPeriod(FramePeriod(mappingFullscreen(), displayHertz_));
            Trace::UserLog(__FILE_NAME__, __LINE__, L"Engine: frames paced at %.3f ms",
                           std::chrono::duration<double, std::milli>(pacer_.GetPeriod()).count());
            pacer_.Start();
            do
                runFrame();
            while (!shouldTerminate());
        }
        closeEngine();
    }
    // The renderer and its contexts belong to this thread: free them here and leave no context
    // current on a thread that is about to end.
    try
    {
        converter_.reset();
        layerConverter_.reset();
        renderer_.reset();
    }
    catch (...)
    {
        LogException(__FILE_NAME__, __LINE__);
    }
    // Only a thread that had a context talks to the display about it: one that never made one
    // (a renderer that could not be made) leaves the display alone.
    if (PlatformGL::GLContext::GetCurrent())
        PlatformGL::GLContext::ClearCurrent();
    return started;
}

std::chrono::nanoseconds EngineAdapter::FramePeriod(bool mappingFullscreen, double displayHertz)
{
    // At the display's own rate: a 16 ms period on a 60 Hz display drops or doubles a frame
    // every 25.
    if (mappingFullscreen)
        return std::chrono::milliseconds(8);
    return FramePacer::PeriodFor(displayHertz, std::chrono::milliseconds(16));
}

bool EngineAdapter::mappingFullscreen() const
{
    return displayOutputMode_ == DisplayOutputMode_Mapping && integrationMode_ == 2 && fullscreen_;
}

void EngineAdapter::runFrame()
{
    try
    {
        frameCounter_.TickStart();
        const bool traced = traceNextFrame_;
        traceNextFrame_ = false;
        if (traced)
        {
            drawTrace_.clear();
            GPU::Renderer::SetDrawTrace(&drawTrace_);
        }
        std::optional<Timed> frame(std::in_place, timings_, EngineFrameTimings::Frame);
        if (integrationEngine_)
            integrationEngine_->PrepareFrame();
        if (const int r = renderer_->BeginFrame())
            Trace::UserLog(__FILE_NAME__, __LINE__, L"BeginFrame: %i", r);
        try
        {
            {
                Timed timed(timings_, EngineFrameTimings::Graph);
                TempoService::Instance()->Trigger();
                graph_->ProcessFrame();
            }
            if (previewGraph_)
            {
                Timed timed(timings_, EngineFrameTimings::PreviewGraph);
                previewGraph_->ProcessFrame();
            }
            VisualSourceService::Instance()->OnFramePresented();
        }
        catch (...)
        {
            LogException(__FILE_NAME__, __LINE__);
        }
        int e = 0;
        {
            Timed timed(timings_, EngineFrameTimings::Present);
            e = renderer_->EndFrame();
        }
        if (e != 0)
            Trace::UserLog(__FILE_NAME__, __LINE__, L"EndFrame: %i", e);
        MasterControl::Instance()->CrossfaderIdle();
        VisualLibrary::EngineFrameDone();

        bool presentFailed = false;
        const int order = Preferences::Instance()->GetDisplayOrder();
        if (order == 0 || order == 1)
        {
            e = updatePreviewWindows();
            Timed timed(timings_, EngineFrameTimings::Displays);
            processBlackout();
            if (e == 0)
                e = updateFullscreen();
            // The mapping program's zones are published while no standalone mapping engine runs.
            DisplayerService* displayers = DisplayerService::Instance();
            RenderLayerListEngine* zones = graph_->GetRenderLayers();
            if (e == 0 && displayOutputMode_ == DisplayOutputMode_Mapping && !integrationEngine_ &&
                displayers && zones)
                displayers->UpdateMappingEdit(*zones, isBlackout());
        }
        if (e == 0 && integrationEngine_)
        {
            Timed timed(timings_, EngineFrameTimings::Present);
            updateTQDLLRenderZones(graph_->GetRenderLayers());
            if (integrationEngine_->Present() < 0)
            {
                Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                               L"EngineAdapter: TQ Integration failed to present!");
                presentFailed = true;
            }
        }
        if (presentFailed || e == kSurfaceLost)
        {
            // The state stays as it is: the owner hears of it and calls Stop.
            RequestTermination();
            notifySurfaceLost();
        }
        RenderTargetPool::Instance()->SanityCheck();
        if (traced)
        {
            GPU::Renderer::SetDrawTrace(nullptr);
            for (size_t i = 0; i < drawTrace_.size(); ++i)
                Trace::UserLog(__FILE_NAME__, __LINE__, L"Engine: traced frame %zu/%zu: %s", i + 1,
                               drawTrace_.size(), drawTrace_[i].c_str());
        }
        // Counted once the frame has reached the outputs.
        const long reached = frames_.fetch_add(1) + 1;
        if (graph_->HadNewPicture())
            ++newPictureFrames_;
        const uint32_t newPictures = graph_->GetNewPictureLayers();
        for (size_t i = 0; i < layerNewPictures_.size(); ++i)
            layerNewPictures_[i] += (newPictures >> i) & 1u;
        playedLayers_ |= graph_->GetPlayingLayers();
        // The shader effects no layer has used yet are compiled once the first picture is out
        // (or the second frame is done, when no master preview takes pictures), off the way to it.
        if (!effectsPrepared_ && (masterUpdated_ || reached >= 2))
        {
            effectsPrepared_ = true;
            effects_->PrepareAll();
        }
        frame.reset();
        // Every ten seconds the count goes to the log with the program's clock, so that the rate
        // of the frames reaching the outputs can be read off any stretch of a run.
        if (reached == 1 || Milliseconds() - lastFramesLogged_ >= 10000u)
        {
            lastFramesLogged_ = Milliseconds();
            // Then each layer's own count (by layer index, of the layers that played since the
            // start): a frame counts above when any one layer moved, which a mix of layers playing
            // at different rates shows less often.
            std::wstring byLayer;
            for (size_t i = 0; i < layerNewPictures_.size(); ++i)
                if (playedLayers_ & (1u << i))
                {
                    wchar_t part[32];
                    std::swprintf(part, 32, L" %zu:%ld", i, layerNewPictures_[i]);
                    byLayer += part;
                }
            Trace::UserLog(
                __FILE_NAME__, __LINE__,
                L"Engine: %ld frames on the outputs at %.3f s, %ld with a new picture; by layer%ls", reached,
                TimeService::Instance()->GetTime(), newPictureFrames_,
                byLayer.empty() ? L" none" : byLayer.c_str());
            logTimings();
            traceNextFrame_ = timings_.IsEnabled();
        }

        // A frame that took longer than the period is followed by the next one at once.
        pacer_.Wait();
        frameCounter_.TickStop();
        averageRate_.store(frameCounter_.GetAverageValue());
    }
    catch (...)
    {
        LogException(__FILE_NAME__, __LINE__);
    }
    // A frame that threw traces no further.
    GPU::Renderer::SetDrawTrace(nullptr);
    timings_.EndFrame();
    GPU::CocoaIdle();
}

void EngineAdapter::logTimings()
{
    if (!timings_.IsEnabled())
        return;
    // The mean of each phase over the frames since the last line, in milliseconds.
    std::wstring line = L"Engine: phases (ms)";
    for (int phase = 0; phase < EngineFrameTimings::kPhaseCount; ++phase)
    {
        const EngineFrameTimings::Totals now = timings_.Get(static_cast<EngineFrameTimings::Phase>(phase));
        EngineFrameTimings::Totals& before = loggedTimings_[static_cast<size_t>(phase)];
        const long frames = now.frames - before.frames;
        const double mean =
            frames > 0 ? (now.totalNanoseconds - before.totalNanoseconds) * 1e-6 / frames : 0.0;
        wchar_t part[64];
        std::swprintf(part, 64, L" %s=%.2f",
                      EngineFrameTimings::Name(static_cast<EngineFrameTimings::Phase>(phase)), mean);
        line += part;
        before = now;
    }
    // What the frames keep: the pooled render targets (each as large as the output); and how often
    // a layer waited for its movie's picture, having none to show.
    wchar_t targets[160];
    std::swprintf(
        targets, 160, L"; render targets %zu; waits for a picture %ld; composites drawn %ld, kept %ld",
        RenderTargetPool::Instance()->GetCount(), SourceControllerService::Instance()->GetWaitCount(),
        graph_->GetDrawnCount(), graph_->GetKeptCount());
    line += targets;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls", line.c_str());
}

int EngineAdapter::updatePreviewWindows()
{
    DisplayerService* displayers = DisplayerService::Instance();
    if (!displayers)
        return 0;
    const bool must = displayers->MustUpdatePreviews();
    masterPreviewTexture_ = graph_->GetMasterPreviewTexture();
    const bool blackout = isBlackout();
    int result = 0;
    if (displayOutputMode_ != DisplayOutputMode_Mapping && displayers->IsVirtualFullscreenAvailable())
    {
        GPU::Texture2D* picture = nullptr;
        if (!blackout)
            if (RenderLayerListEngine* layers = graph_->GetRenderLayers())
                if (RenderZoneEngine* zone = layers->GetFullscreenDisplayRenderZone())
                    picture = zone->targetB.get();
        if (!picture)
            picture = GPUResourceService::Instance()->blackTexture;
        Timed timed(timings_, EngineFrameTimings::Displays);
        result = displayers->UpdateVirtualFullscreen(picture);
    }
    if (!must)
    {
        masterReadKept_ = layersReadKept_ = false;
        return result;
    }
    // The read-backs are a frame late: the first frame after a drawing that drew nothing reads
    // the drawn composite back; after it the previews hold that picture already.
    const bool kept = !graph_->WasDrawn();
    bool readBack = false;
    // The previews are asked for when any of them is shown: the master is read back only while
    // its own window wants it (the layer previews alone read back only their tiles).
    const bool master = masterPreviewTexture_ && converter_ && displayers->WantsMasterPicture();
    if (!master)
        masterReadKept_ = false;
    if (master)
    {
        Timed timed(timings_, EngineFrameTimings::ReadBacks);
        // The master is read back no larger than its window shows it: reduced by the draw into the
        // converter, a full-size read-back and its reduction on this thread cost more than the
        // whole graph of a layer.
        GPU::Vector2DI size = outputSize();
        const GPU::Vector2DI shown = displayers->GetMasterPictureSize();
        if (shown.x > 0 && shown.y > 0)
            size = GPU::Vector2DI(std::min(size.x, shown.x), std::min(size.y, shown.y));
        const bool resized = size.x > 0 && size.y > 0 && !(size == converterSize_);
        if (resized)
        {
            converter_->RegisterBitmapSize(size);
            converter_->UnregisterBitmapSize(converterSize_);
            converterSize_ = size;
        }
        if (!kept || resized || !masterReadKept_)
        {
            readBack = converter_->Update(*masterPreviewTexture_) == 0;
            masterReadBacks_.fetch_add(1);
            masterReadKept_ = kept && readBack;
        }
    }
    if (readBack)
        if (ZelBitmap* picture = converter_->GetBitmap())
        {
            Timed timed(timings_, EngineFrameTimings::Displays);
            masterUpdated_ = true;
            if (const int r = displayers->UpdateMaster(*picture))
                return r;
        }
    // The source preview and the layer previews are read back by the displayers themselves.
    Timed timed(timings_, EngineFrameTimings::ReadBacks);
    if (!displayers->WantsLayerPreviewPictures())
        layersReadKept_ = false;
    else
    {
        const auto begin = std::chrono::steady_clock::now();
        updateLayerPreviews(*displayers, kept);
        layerPreviewNanoseconds_.fetch_add(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    if (previewGraph_ && previewGraph_->IsActive())
        return displayers->UpdateVisualPreview(previewGraph_->GetOutput()->GetTexture(),
                                               previewGraph_->HasAlpha());
    return displayers->UpdateVisualPreview(nullptr, false);
}

void EngineAdapter::updateLayerPreviews(DisplayerService& displayers, bool kept)
{
    const GPU::Vector2DI tile = displayers.GetLayerPreviewPictureSize();
    if (tile.x <= 0 || tile.y <= 0)
        return;
    constexpr int kCount = RUDGraph::kLayerCount;
    constexpr int kColumns = DisplayerService::kLayerPreviewColumns;
    const GPU::Vector2DI size(tile.x * kColumns, tile.y * ((kCount + kColumns - 1) / kColumns));
    const bool same = layerConverter_ && layerConverter_->GetLargestSize() == size;
    if (kept && same && layersReadKept_)
        return;
    layersReadKept_ = kept;
    bool fresh = false;
    if (!layerConverter_ || layerConverter_->GetLargestSize() != size)
    {
        layerConverter_ = std::make_unique<TextureToBitmapManager>(*renderer_);
        // One frame late, as the master: the pictures are those of the last read-back's layers.
        layerConverter_->SetOneFrameLate(true);
        layerConverter_->RegisterBitmapSize(size);
        fresh = true;
    }
    // The k-th registered preview shows the layer of index 7 - k. All eight are drawn, the size of
    // their windows, into one picture and read back with one wait for the GPU.
    GPU::Texture2D* textures[kCount] = {};
    bool present[kCount] = {};
    for (int k = 0; k < kCount; ++k)
    {
        RUDLayerElement* layer = graph_->GetLayerElement(kCount - 1 - k);
        RUDSharedBitmapPin* pin = layer ? layer->GetLayerPreviewPin() : nullptr;
        GPU::Texture2D* texture = pin ? pin->GetTexture() : nullptr;
        if (texture && texture->GetStatus() == 0)
        {
            textures[k] = texture;
            present[k] = true;
        }
    }
    // Nothing to read while every layer is empty: the previews only hear that they are.
    const bool any = std::find(std::begin(present), std::end(present), true) != std::end(present);
    if (any && layerConverter_->UpdateTiles(textures, kCount, kColumns) != 0)
        return;
    // The picture read now is the last read-back's (the first of a new converter is its own):
    // which layers it holds are that read-back's.
    static_assert(kCount == std::tuple_size_v<decltype(layerPresentRead_)>);
    bool shown[kCount];
    for (int k = 0; k < kCount; ++k)
        shown[k] = fresh || !any ? present[k] : layerPresentRead_[k];
    if (any)
        std::copy(std::begin(present), std::end(present), layerPresentRead_.begin());
    if (const ZelBitmap* pictures = layerConverter_->GetBitmap())
        displayers.UpdateLayerPreviews(*pictures, tile, shown, kCount);
    else if (!any)
    {
        // A converter that has read nothing yet (the engine started again, every layer empty):
        // the previews still hear that their layers show nothing, not keep the last run's pictures.
        static const ZelBitmap none;
        displayers.UpdateLayerPreviews(none, tile, shown, kCount);
    }
}

bool EngineAdapter::isBlackout()
{
    ControlVariable* blackout = MasterControl::Instance()->FindVariable(MakeFourCC("BLAK"));
    return blackout && blackout->GetBool();
}

void EngineAdapter::processBlackout()
{
    if (!isBlackout() || !GPUResourceService::Instance()->blackTexture)
        return;
    RenderLayerListEngine* layers = graph_->GetRenderLayers();
    if (!layers)
        return;
    for (auto& [id, zone] : layers->zones)
    {
        GPU::RenderTarget2D* target = zone ? zone->targetB.get() : nullptr;
        if (!target)
            continue;
        // The renderer is in its scene state even when the target could not be bound: the scene
        // is always ended.
        if (renderer_->BeginScene(*target) == 0)
            renderer_->ClearColorBuffer(GPU::Color(0, 0, 0, 0));
        renderer_->EndScene();
    }
}

int EngineAdapter::updateFullscreen()
{
    DisplayerService* displayers = DisplayerService::Instance();
    if (!displayers || !displayers->IsFullscreen())
        return 0;
    return displayers->UpdateFullscreen(graph_->GetFinalTextureForInstantFullScreen());
}

int EngineAdapter::updateTQDLLRenderZones(RenderLayerListEngine* list)
{
    if (!integrationEngine_)
        return -10;
    integrationEngine_->BeginZoneList();
    if (!list)
        return 0;
    // The library samples 2D textures only.
    if (GPU::Texture2D::UsesRectangleStorage())
    {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true))
            Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                           L"EngineAdapter: the zone pictures are rectangle textures, which the mapping "
                           L"library cannot show");
        return 0;
    }
    for (auto& [id, zone] : list->zones)
    {
        if (!zone || zone->kind != 3 || !zone->targetB)
            continue;
        auto* texture = dynamic_cast<GPU::TextureImplOGL*>(GPU::Renderer::getTextureImpl(*zone->targetB));
        if (!texture)
            continue;
        const uint32_t zoneId = id;
        const uint32_t name = texture->GetTextureName();
        const GPU::Vector2DI& size = zone->targetB->GetSize();
        integrationEngine_->SetZoneTexture(&zoneId, &name, size.x, size.y);
    }
    return 0;
}

void EngineAdapter::closeEngine()
{
    try
    {
        renderer_->BeginFrame();
        renderer_->EndFrame();
        if (previewGraph_)
        {
            previewGraph_->Stop();
            previewGraph_->Close();
        }
        graph_->Stop();
        graph_->Close();
        SourceControllerService::Instance()->Close();
        effects_->OnGraphClose();
        transitions_->OnGraphClose();
        QuartzComposerService::Instance()->OnRendererClose();
        GeneratorLibrary::Instance()->OnGraphClose();
        GPUResourceService::Instance()->ReleaseResources();
        if (DisplayerService* displayers = DisplayerService::Instance())
            displayers->Close();
        // The library's engine drew with contexts current on this thread: it stops here, not on
        // the UI thread.
        if (integrationEngine_)
        {
            integrationEngine_->CloseGraph();
            if (integrationEngine_->IsRunning())
                integrationEngine_->StopEngine();
        }
        TextureToBitmapManagerPool::Instance()->RemoveConverter("output");
    }
    catch (...)
    {
        LogException(__FILE_NAME__, __LINE__);
        TextureToBitmapManagerPool::Instance()->RemoveConverter("output");
        return;
    }
    converter_.reset();
    try
    {
        RenderTargetPool::Instance()->Close();
    }
    catch (...)
    {
        LogException(__FILE_NAME__, __LINE__);
    }
}

bool EngineAdapter::waitFor(bool (EngineAdapter::*done)() const)
{
    const uint32_t start = Milliseconds();
    while (!(this->*done)())
    {
        if (Milliseconds() - start > static_cast<uint32_t>(stopTimeoutMs_))
            return false;
        GPU::CocoaIdle();
        ModelHost::Get().DoIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool EngineAdapter::Stop()
{
    if (!waitFor(&EngineAdapter::hasLeftStarting))
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Engine: Stop: the engine is still starting; stopping it anyway");
    setState(Stopping);
    RequestTermination();
    bool finished = true;
    if (threadStarted_ && !waitFor(&EngineAdapter::hasFinished))
    {
        // The thread keeps its renderer and ends on its own; the next Start refuses until then.
        Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls",
                       L"Engine: Stop: the engine thread did not finish in time");
        finished = false;
    }
    if (finished)
        threadStarted_ = false;
    setState(Stopped);
    if (!finished)
        return false;
    VisualLibrary::SetEngineRunning(false);
    RUDSourceElement::SetFullscreen(false);
    if (fullscreenMonitor_)
        fullscreenMonitor_->StopFullscreenDisplay();
    else
        releaseDisplayProperties();
    fullscreenMonitor_ = nullptr;
    displayProperties_ = nullptr;
    if (integrationEngine_)
    {
        if (integrationEngine_->IsRunning())
            integrationEngine_->StopEngine();
        integrationEngine_.reset();
    }
    if (GPU::Service* service = GPU::Service::Instance())
        service->Reset();
    return true;
}

void EngineAdapter::GetTiming(float& fps, float& average, float& frequency)
{
    const double rate = graph_->GetFPS();
    fps = static_cast<float>(rate > 1000.0 ? 1000.0 : rate);
    average = averageRate_.load();
    frequency = state_.load() == Stopped ? 0.0f : frequency_.load();
}
