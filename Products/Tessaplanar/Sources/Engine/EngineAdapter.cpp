/*
 * Runs the render engine from a timer. Start clones the display settings, switches off outputs the
 * mode does not use, opens the windows and builds renderer, mini renderer, graph data and graph.
 * Each tick then dispatches queued messages, applies new output sizes, rebuilds a dirty graph and
 * presents a frame. A failed frame is only marked, and Trigger later restarts the engine until a
 * failure limit is reached. Other code talks to the engine through PushThreadMessage, which
 * restarts it for changes that a running engine cannot take. state_ decides whether messages and
 * frames are accepted at all.
 */
#include "Model/TQOutputManager.h"

#include "EngineAdapter.h"

#include "GPU/Service/GPUService.h"
#include "Graph/Graph.h"
#include "GraphData/GraphData.h"
#include "GraphData/GraphSourceData.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Time/TimeService.h"
#include "LibBase/Framework/Containers/T_StaticSingleton.h"
#include "ThreadMessage/Messages/ThreadMessages.h"
#include "ThreadMessage/ThreadMessageQueue.h"
#include "VivAvev/VivAvevRenderer.h"
#include "GPU/Renderer/GPUObject.h"

#include <QTimer>

#include <exception>

namespace TQ
{

namespace
{
void logText(const wchar_t* text)
{
    // The text is passed as an argument, not as the format, so a percent sign in it does no harm.
    TQLog::UserLog(__FILE_NAME__, __LINE__, L"%ls", text);
}
} // namespace

// ---- fullscreen windows

int FullscreenWindowManager::CreateFullScreenWindows(
    const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
    const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings,
    const TQ::GPU::ZEL_OUTPUTWINDOW_PROPS& properties)
{
    properties_ = properties;
    if (!settings)
        return 0;
    for (const auto& o : settings->outputs)
    {
        // Opens windows only for enabled outputs of type 1 or 2 that have a window object. One
        // without a matching display is passed over, and the result is 0 all the same.
        if (!o || !o->enabled || (o->outputType != 1 && o->outputType != 2) || !o->window)
            continue;
        TQ::GPU::GPUAdapterOutput* display =
            TQ::GPU::DisplaySettings::GetCorrespondingGPUAdapterOutput(layout, o, nullptr, nullptr);
        if (display)
            o->window->CreateWindow_From_GPUAdapterOutput(o, *display, properties_);
    }
    return 0;
}

void FullscreenWindowManager::RepositionFullscreenWindows(
    const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
    const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings)
{
    if (!settings || !layout)
        return;
    // X11 places windows in root coordinates with y downwards: the display's own top-left corner.
    for (const auto& o : settings->outputs)
    {
        if (!o || !o->enabled || (o->outputType != 1 && o->outputType != 2) || !o->window)
            continue;
        // A window object whose native window was never created is left alone.
        if (TQ::GPU::GPUAdapterOutput* d =
                TQ::GPU::DisplaySettings::GetCorrespondingGPUAdapterOutput(layout, o, nullptr, nullptr))
            if (o->window->GetNativeWindow())
                o->window->MoveWindow(d->left, d->top);
    }
}

int FullscreenWindowManager::ResizeFullScreenWindow(
    const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& output, int width, int height)
{
    if (output && output->window)
        output->window->ResizeWindow(width, height);
    return 0;
}

// ---- display-output updates

void EngineAdapterMessageDispatcher::DispatchMessage(ThreadMessage* message)
{
    // Only enabled outputs have swap chains to resize.
    if (message->type == ETHM_GENERAL_OUTPUTUPDATE)
    {
        // Updates are only collected here; frame applies them after all messages are dispatched.
        // Two updates of one output both stay in the list, in order, so the later size wins.
        if (auto& o = static_cast<ThreadMessage_General_OutputUpdate*>(message)->output; o && o->enabled)
            single_.push_back(o);
    }
    else if (message->type == ETHM_GENERAL_OUTPUTGROUPDISPLAYSETTINGSUPDATE)
        for (auto& o : static_cast<ThreadMessage_General_OutputGroupDisplaySettingsUpdate*>(message)->outputs)
            if (o && o->enabled)
                group_.push_back(o);
}

int EngineAdapterMessageDispatcher::apply(
    std::vector<boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>>& list,
    const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
    const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings)
{
    std::vector<boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>> pending;
    // The list is emptied before anything can fail or throw, so a failed batch is not applied a
    // second time.
    pending.swap(list);
    // Makes exactly one batch fail: the flag clears itself, the batch is dropped, and the -10
    // turns into a failed frame.
    if (failNextResize)
    {
        failNextResize = false;
        return -10;
    }
    for (auto& o : pending)
    {
        if (!settings)
            continue;
        // The message carries outputs of another settings object, while the engine works on its
        // own clone, so the two are paired by unique id. An output the clone does not have is
        // skipped.
        auto mine = settings->GetDisplaySettingsOutputWithSameUniqueId(o);
        if (!mine)
            continue;
        // The swap chain of an X11 window follows the window; the engine's record takes the size
        // (a view of no size is kept at 1 x 1 and not drawn until it has one).
        mine->width = o->width;
        mine->height = o->height;
        mine->refreshRate = o->refreshRate;
        if (renderer)
            renderer->ResizeSwapChain(*mine);
    }
    return 0;
}

int EngineAdapterMessageDispatcher::ProcessDisplayOutputUpdates(
    const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
    const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings)
{
    return apply(single_, renderer, settings);
}

int EngineAdapterMessageDispatcher::ProcessDisplayGroupOutputUpdates(
    const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
    const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings)
{
    return apply(group_, renderer, settings);
}

void EngineAdapterMessageDispatcher::RegisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.AddMessageDispatcher(ETHM_CATEGORY_GENERAL, *this);
}

void EngineAdapterMessageDispatcher::UnregisterToMessageQueue(ThreadMessageQueue& queue)
{
    queue.RemoveMessageDispatcher(*this);
}

// ---- the engine

EngineAdapter::EngineAdapter(TQ::GPU::GPUService* service, TQOutputManager& manager, TQSourcePool* pool)
    : queue_(std::make_unique<ThreadMessageQueue>(256)), service_(service), manager_(manager), pool_(pool),
      dispatcher_(std::make_unique<EngineAdapterMessageDispatcher>()),
      windows_(std::make_unique<FullscreenWindowManager>(*this)), timer_(std::make_unique<QTimer>())
{
    QObject::connect(timer_.get(), &QTimer::timeout, this, [this] { run(); });
    // Without a service every attempt gives -10, which doStart treats like any renderer that could
    // not be created.
    rendererFactory_ = [this](const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                              const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings,
                              TQ::GPU::ZEL_GPU_DESC_RENDERER& d, boost::intrusive_ptr<TQ::GPU::Renderer>& out,
                              std::string* error)
    { return service_ ? service_->CreateRenderer(layout, settings, d, out, error) : -10; };
    // Gives a restart the settings as they were passed in, not the engine's clone, so outputs
    // switched off for one mode are available again for the next.
    displaySource_ = [this](boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                            boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings)
    {
        layout = layout_;
        settings = startSettings_;
    };
}

EngineAdapter::~EngineAdapter()
{
    Destroy();
    // Released after Destroy, because Stop does nothing once the timer is gone.
    timer_.reset();
}

bool EngineAdapter::IsFrameTimerActive() const
{
    return timer_ && timer_->isActive();
}

void EngineAdapter::setMode(EENGINEADAPTERMODE mode)
{
    // Observers hear only of real changes of mode.
    if (mode == mode_)
        return;
    mode_ = mode;
    EngineAdapterNotifier::Data d;
    d.mode = mode;
    engineNotifier.NotifyObservers(&d);
}

int EngineAdapter::Start(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                         const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings,
                         EENGINEADAPTERMODE mode)
{
    frameFailed_ = false;
    // Keeps the mode that was asked for, while mode_ may fall back to preview. Restart uses this
    // one and so tries fullscreen again.
    requestedMode_ = mode;
    setMode(mode);
    const int result = internalStart(layout, settings);
    if (result >= 0)
        return result;
    // Takes state_ from State_Failed to State_Stopped. The repeated teardown finds its pointers
    // already null.
    Stop();
    {
        // Sent before the fallback, since the next internalStart clears errorText_.
        EngineAdapterNotifier::Data d;
        d.mode = mode_;
        d.result = result;
        d.errorText = errorText_;
        engineNotifier.NotifyObservers(&d);
    }
    if (mode_ == EENGINEADAPTERMODE_PREVIEW)
    {
        logText(L"EngineAdapter: Restart: Failed to start engine (PREVIEW mode!)");
        return result;
    }
    if (mode_ == EENGINEADAPTERMODE_PERFORMANCE)
    {
        logText(L"EngineAdapter: Restart: Failed to start engine (PERFORMANCE mode!)");
        return result;
    }
    logText(L"EngineAdapter: Restart: Failed to start engine (FULLSCREEN mode, will try PREVIEW mode now)!");
    setMode(EENGINEADAPTERMODE_PREVIEW);
    const int second = internalStart(layout, settings);
    if (second < 0)
    {
        logText(L"EngineAdapter: Restart: Failed to start engine (PREVIEW mode!)");
        Stop();
        EngineAdapterNotifier::Data d;
        d.mode = mode;
        d.result = second;
        d.errorText = errorText_;
        engineNotifier.NotifyObservers(&d);
        return second;
    }
    // The fullscreen attempt's negative result is returned although the preview is running now, so
    // a negative value from Start does not by itself mean a stopped engine.
    return result;
}

int EngineAdapter::internalStart(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                                 const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings)
{
    frameFailed_ = false;
    firstFramePresented_ = false;
    if (state_ != State_Stopped)
        Stop();
    errorText_.clear();
    logText(L"Engine:: Launching!");
    state_ = State_Starting;
    startSettings_ = settings;
    // Working on a clone lets the mode disable outputs without changing the caller's settings.
    // Null settings become an empty set, which leaves through the return for no enabled outputs.
    settings_ = settings ? settings->clone()
                         : boost::intrusive_ptr<TQ::GPU::DisplaySettings>(new TQ::GPU::DisplaySettings());
    for (auto& o : settings_->outputs)
    {
        if (!o)
            continue;
        // With one view and one fullscreen output enabled, preview keeps only the view,
        // performance only the fullscreen output, and fullscreen mode keeps both.
        if (mode_ == EENGINEADAPTERMODE_PREVIEW &&
            o->outputType != TQ::GPU::DisplaySettingsOutput::OutputType_View)
            o->enabled = 0;
        if (mode_ == EENGINEADAPTERMODE_PERFORMANCE &&
            o->outputType == TQ::GPU::DisplaySettingsOutput::OutputType_View)
            o->enabled = 0;
    }
    layout_ = layout;
    // Having nothing to draw is not an error: 0 is returned with no window, renderer or timer
    // started and state_ still at State_Starting.
    if (!areThereDisplaySettingsOutputsUsed(settings_))
    {
        logText(L"EngineAdapter: Engine did not start because there are no outputs enabled!");
        return 0;
    }
    if (hostWindowProperties_)
        windowProperties_ = *hostWindowProperties_;
    windows_->CreateFullScreenWindows(layout_, settings_, windowProperties_);
    queue_->DiscardAllMessages();
    // Filled anew for each start, because the factory takes it by reference and can write to it.
    description_ = TQ::GPU::ZEL_GPU_DESC_RENDERER{};
    description_.adapter = -1;
    description_.samples = 4;
    description_.flagA = 0;
    description_.flagB = 1;
    description_.sharedContext = nullptr;
    description_.lastFlag = 1;
    windowProperties_.showCursor = 1;
    {
        // This first notice carries only the fullscreen flag. doStart sends a second one with the
        // adapter once the renderer exists.
        EngineAdapterCurrentMasterAdapter::Data d;
        d.fullscreen = mode_ == EENGINEADAPTERMODE_FULLSCREEN;
        masterAdapterNotifier.NotifyObservers(&d);
    }
    logText(L"Engine:: start engine");
    const bool started = doStart();
    logText(L"Engine:: engine thread");
    if (started && state_ == State_Running)
        return 0;
    logText(L"Engine failed to start! Error when creating renderer!");
    Stop();
    // Set after Stop, which would otherwise overwrite it with State_Stopped.
    state_ = State_Failed;
    return -10;
}

bool EngineAdapter::doStart()
{
    logText(L"EngineAdapter: enter run function");
    if (!rendererFactory_ || rendererFactory_(layout_, settings_, description_, renderer_, &errorText_) < 0)
    {
        logText(L"EngineAdapter::Failed to create renderer! Something wrong with your configuration or "
                L"directx/opengl?");
        // Dropped before Stop, so that doStop does not unbind and shut down a renderer whose
        // creation failed.
        renderer_.reset();
        Stop();
        return false;
    }
    if (!renderer_)
    {
        logText(L"Failed to start engine! Renderer=NULL at start of thread!");
        return false;
    }
    if (TQ::GPU::GPUAdapterOutput* out = renderer_->GetMasterGPUAdapterOutput())
    {
        EngineAdapterCurrentMasterAdapter::Data d;
        d.adapter = out->adapter;
        d.adapterOutput = out;
        d.layout = layout_;
        d.fullscreen = mode_ == EENGINEADAPTERMODE_FULLSCREEN;
        masterAdapterNotifier.NotifyObservers(&d);
    }
    // From here on a failure is only noted and the building goes on, so a single doStop at the end
    // takes down whatever exists by then.
    bool failed = false;
    miniRenderer_ = std::make_unique<VivAvev::VivAvevRenderer>();
    if (miniRenderer_->Init(renderer_) < 0)
    {
        logText(L"Fatal error!");
        failed = true;
    }
    miniRenderer_->EnableDebugTools(debugTools);
    GraphDataInitParams dataParams{renderer_, miniRenderer_.get()};
    graphData_ = new GraphData(dataParams, manager_, selection_, settings_, layout_);
    if (graphData_->Init(pool_) < 0)
    {
        logText(L"EngineAdapter: FATAL ERROR: Failed to initialize graph data!");
        failed = true;
    }
    // The graph data is new for each start, so the pictures kept by the adapter have to be handed
    // over again.
    if (GraphSourceData* source = graphData_->GetSourceData())
        source->SetZonePictures(zonePictures_);
    queue_->DiscardAllMessages();
    // Set before the graph's Init, so that messages pushed from now on are queued for the first
    // frame instead of being released.
    state_ = State_Running;
    GraphCoreInitParams graphParams{renderer_, miniRenderer_.get()};
    graph_ = new Graph(graphParams);
    if (graph_->Init(*graphData_) < 0)
    {
        logText(L"EngineAdapter: FATAL ERROR: Failed to initialize graph!");
        failed = true;
    }
    // The graph was built from this data a moment ago, so the first frame need not reconstruct it.
    graphData_->graphDirty = false;
    graphData_->RegisterToMessageQueue(*queue_);
    dispatcher_->RegisterToMessageQueue(*queue_);
    T_StaticSingleton<TimeService>::Instance();
    logText(L"EngineAdapter: start engine loop ");
    if (failed)
    {
        doStop();
        return false;
    }
    // 16 ms gives about 62 ticks a second. With the timer disabled, frames come only from a host
    // that drives them.
    if (timerEnabled_)
        timer_->start(16);
    return true;
}

void EngineAdapter::Stop()
{
    if (!timer_ || !queue_ || !windows_)
        return; // destroyed
    timer_->stop();
    // Remembered because state_ is overwritten below. A Stop on a stopped engine still closes
    // windows and empties the queue, but skips doStop.
    const int32_t entry = state_;
    if (state_ != State_Stopped)
    {
        state_ = State_Stopping;
        // Each output window goes with the last reference to the display-settings output owning it.
        settings_.reset();
    }
    windows_->DestroyFullScreenWindows();
    state_ = State_Stopped;
    queue_->DiscardAllMessages();
    if (entry != State_Stopped)
        doStop();
}

// Takes the engine apart in the reverse order of doStart. Every step checks its own pointer, since
// this also runs after a half-finished start and again after a failed one.
void EngineAdapter::doStop()
{
    if (queue_)
    {
        // The queue refers to the dispatcher and the graph data, so both are taken out before they
        // are destroyed.
        if (dispatcher_)
            dispatcher_->UnregisterToMessageQueue(*queue_);
        if (graphData_)
            graphData_->UnregisterToMessageQueue(*queue_);
    }
    if (dispatcher_)
        dispatcher_->Destroy();
    if (graph_)
    {
        graph_->Destroy();
        // Graph and graph data are raw pointers to counted objects: Destroy ends their work, and
        // this gives up the adapter's reference.
        TQ::GPU::ReleaseReference(graph_);
    }
    if (graphData_)
    {
        graphData_->Destroy();
        TQ::GPU::ReleaseReference(graphData_);
    }
    if (miniRenderer_)
    {
        miniRenderer_->Destroy();
        miniRenderer_.reset();
    }
    if (renderer_)
    {
        renderer_->UnBindAll();
        renderer_->Shutdown();
        renderer_.reset();
    }
}

void EngineAdapter::Restart()
{
    logText(L"EngineAdapter: Restarting Engine!");
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout;
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings;
    // Fetched into local references first, so layout and settings stay alive through the Stop and
    // the new start. Without a source both are null, and Start ends with no outputs.
    if (displaySource_)
        displaySource_(layout, settings);
    Stop();
    Start(layout, settings, requestedMode_);
}

void EngineAdapter::StopFullscreen()
{
    logText(L"EngineAdapter: Stopping Fullscreen!");
    // Changing the requested mode is enough: Restart passes it to Start, where setMode tells the
    // observers.
    requestedMode_ = EENGINEADAPTERMODE_PREVIEW;
    Restart();
}

void EngineAdapter::Trigger()
{
    if (!frameFailed_)
        return;
    frameFailed_ = false;
    // With a limit of 3, the first three failed frames each lead to a restart and the fourth stops
    // the engine. A restart that works does not lower the count.
    if (failureCount_ < failureLimit_)
    {
        ++failureCount_;
        TQLog::UserLog(
            __FILE_NAME__, __LINE__,
            L"Engine: Trying to restart the engine because the engine failed! (engine failure count %d)",
            failureCount_);
        Restart();
        return;
    }
    logText(L"Engine: Engine failed too many times, not trying to restart!");
    // Stopped for good: it says so, and messages pushed from now on are dropped, not queued.
    Stop();
}

// Only marks the failure. Restarting here would destroy the renderer and the graph while frame is
// still using them.
void EngineAdapter::failFrame()
{
    frameFailed_ = true;
    timer_->stop();
}

void EngineAdapter::run()
{
    // A failed engine draws nothing until the watchdog has restarted it, also for a host that
    // drives the frames itself.
    if (state_ != State_Running || frameFailed_ || !renderer_ || !graphData_ || !graph_)
        return;
    // An event loop running inside the frame could otherwise deliver the next timeout and enter
    // run a second time. The guard below restores the earlier setting on every way out, exceptions
    // included.
    const bool blocked = timer_->blockSignals(true);
    struct Unblock
    {
        QTimer* timer;
        bool previous;
        ~Unblock() { timer->blockSignals(previous); }
    } unblock{timer_.get(), blocked};
    // Nothing may leave the timer's slot: a frame that throws is a failed frame, restarted by the
    // watchdog like any other.
    try
    {
        frame();
    }
    catch (const std::exception& e)
    {
        TQLog::UserLog(__FILE_NAME__, __LINE__, L"Exception [%s]", e.what());
        failFrame();
    }
    catch (...)
    {
        logText(L"Unknown exception");
        failFrame();
    }
}

void EngineAdapter::frame()
{
    queue_->DispatchMessages();
    if (state_ != State_Running || !graphData_)
        return; // a message restarted or stopped the engine
    if (dispatcher_->HasSingleUpdates())
    {
        // An exception is dropped here and the frame goes on with the old size; only a negative
        // result fails the frame.
        try
        {
            if (dispatcher_->ProcessDisplayOutputUpdates(renderer_, settings_) < 0)
            {
                logText(L"EngineAdapter: Resize Failed!");
                failFrame();
                return;
            }
        }
        catch (...)
        {
        }
    }
    if (dispatcher_->HasGroupUpdates())
    {
        // Starts out as a failure, so an exception, which leaves it unchanged, fails the frame
        // too, unlike for the single updates above.
        int result = -10;
        try
        {
            result = dispatcher_->ProcessDisplayGroupOutputUpdates(renderer_, settings_);
        }
        catch (...)
        {
        }
        if (result < 0)
        {
            logText(L"EngineAdapter: Resize Failed!");
            failFrame();
            return;
        }
    }
    if (graphData_->graphDirty)
    {
        if (graph_->ReconstructGraph(*graphData_) < 0)
        {
            logText(L"EngineAdapter: Graph: FATAL ERROR: Failed to reconstruct graph!");
            failFrame();
            return;
        }
        // Cleared only after a successful rebuild.
        graphData_->graphDirty = false;
    }
    // The two begin and end pairs are nested, the mini renderer's inside the renderer's. The graph
    // data is processed before the graph, which is built on it.
    renderer_->BeginFrame();
    miniRenderer_->BeginVivAvevFrame();
    TimeService& time = T_StaticSingleton<TimeService>::Instance();
    graphData_->ProcessFrame(time.GetElapsedTime());
    graph_->ProcessFrame(time.GetElapsedTime());
    miniRenderer_->EndVivAvevFrame();
    renderer_->EndFrame();
    if (renderer_->Present() < 0)
    {
        logText(L"EngineAdapter: Present Failed!");
        failFrame();
    }
    else if (!firstFramePresented_)
    {
        // The editors' views and the outputs have their first picture (start-up is measured to here).
        firstFramePresented_ = true;
        logText(L"EngineAdapter: first frame presented");
    }
}

// Consumes the caller's reference on every path: it is released here or goes to the queue with the
// message. True means that the message was dropped because the engine is not running, false that
// it was handled or queued.
bool EngineAdapter::PushThreadMessage(ThreadMessage& message)
{
    if (state_ != State_Running)
    {
        message.Release();
        return true;
    }
    if (message.category == ETHM_CATEGORY_GENERAL && message.type == ETHM_GENERAL_OUTPUTGROUPUPDATE)
    {
        Restart();
        message.Release();
        return false;
    }
    if (message.category == ETHM_CATEGORY_GENERAL &&
        message.type == ETHM_GENERAL_OUTPUTGROUPDISPLAYSETTINGSUPDATE)
    {
        auto& m = static_cast<ThreadMessage_General_OutputGroupDisplaySettingsUpdate&>(message);
        // A negative result means that the change cannot be applied to the running engine; an
        // empty list is treated the same way.
        if (m.outputs.empty() || handleDisplaySettingsOutputUpdate(message, m.outputs) < 0)
            Restart();
        message.Release();
        return false;
    }
    queue_->PushMessage(message);
    return false;
}

// Decides whether new output settings can be taken without a restart. 0 means that they were
// queued or concern nothing here, -3 asks the caller to restart.
int EngineAdapter::handleDisplaySettingsOutputUpdate(
    ThreadMessage& message, const std::vector<boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>>& outputs)
{
    if (!settings_)
        return -3;
    size_t missing = 0;
    bool unchangedEnabled = false;
    std::vector<std::pair<boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>,
                          boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>>>
        matched;
    for (const auto& o : outputs)
    {
        if (!o)
        {
            ++missing;
            continue;
        }
        auto mine = settings_->GetDisplaySettingsOutputWithSameUniqueId(o);
        if (!mine)
        {
            // An unknown output that is disabled changes nothing, but an enabled one has no window
            // or swap chain yet and needs a restart.
            if (!o->enabled)
            {
                ++missing;
                continue;
            }
            return -3;
        }
        if (!mine->enabled && !o->enabled)
            continue;
        // mine belongs to the clone that internalStart adjusted to the mode, so an output switched
        // off there differs from an enabled one in the message.
        if (mine->enabled != o->enabled || mine->outputType != o->outputType)
            return -3;
        // For type 1, going from 60 to 50 in refresh rate is enough for a restart. The same change
        // on type 2 is applied while running.
        if (o->outputType == 1 &&
            (mine->width != o->width || mine->height != o->height || mine->refreshRate != o->refreshRate))
            return -3;
        unchangedEnabled = true;
        matched.emplace_back(mine, o);
    }
    // One null and one unknown disabled output give 2 of 2 missing, and nothing is queued. An
    // output disabled on both sides is not counted, so its message is queued, though the
    // dispatcher then takes nothing from it.
    if (missing == outputs.size())
        return 0;
    // The queue takes over a reference and PushThreadMessage releases the caller's afterwards, so
    // the message needs one more.
    message.AddRef();
    queue_->PushMessage(message);
    // Windows of type 2 are resized at once; the recorded size and the swap chain follow when the
    // next frame processes the queued message.
    if (unchangedEnabled)
        for (auto& [mine, o] : matched)
            if (mine->outputType == 2)
                windows_->ResizeFullScreenWindow(mine, o->width, o->height);
    return 0;
}

void EngineAdapter::RepositionFullscreenWindows()
{
    if (settings_ && layout_)
        windows_->RepositionFullscreenWindows(layout_, settings_);
}

bool EngineAdapter::areThereDisplaySettingsOutputsUsed(
    const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings)
{
    if (!settings)
        return false;
    for (const auto& o : settings->outputs)
        if (o && o->enabled)
            return true;
    return false;
}

void EngineAdapter::Destroy()
{
    // Callbacks go first, so observers hear nothing of the shutdown. The queue and the windows are
    // released only after Stop, which needs both. A second call does no harm, as Stop returns
    // early, and messages pushed later are released because state_ is no longer running.
    engineNotifier.RemoveAllCallbacks();
    masterAdapterNotifier.RemoveAllCallbacks();
    if (timer_)
        Stop();
    dispatcher_.reset();
    queue_.reset();
    windows_.reset();
}

} // namespace TQ
