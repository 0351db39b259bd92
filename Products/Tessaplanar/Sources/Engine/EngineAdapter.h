#pragma once

#include "LibBase/Framework/Notifications/Observable.h"

#include "EngineGPU.h"
#include "ThreadMessage/ThreadMessage.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace VivAvev
{
class VivAvevRenderer;
}

namespace TQ::GPU
{
class GPUService;
}

namespace TQ
{

class EngineAdapter;
class Graph;
class GraphData;
class GraphZonePictures;
class ThreadMessageQueue;
class TQOutputManager;
class TQSelectionController;
class TQSourcePool;

enum EENGINEADAPTERMODE : int32_t
{
    EENGINEADAPTERMODE_PREVIEW = 0,
    EENGINEADAPTERMODE_FULLSCREEN = 1,
    EENGINEADAPTERMODE_PERFORMANCE = 2,
};

// Tells the display-settings outputs' windows to open, move and resize on their displays.
class FullscreenWindowManager
{
public:
    explicit FullscreenWindowManager(EngineAdapter&) {}
    int CreateFullScreenWindows(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                                const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings,
                                const TQ::GPU::ZEL_OUTPUTWINDOW_PROPS& properties);
    void RepositionFullscreenWindows(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                                     const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings);
    int ResizeFullScreenWindow(const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>& output, int width,
                               int height);
    // The windows go with the display-settings outputs that own them.
    void DestroyFullScreenWindows() {}

private:
    TQ::GPU::ZEL_OUTPUTWINDOW_PROPS properties_{};
};

// Collects the outputs whose swap chains follow new sizes (an editor view resized, a group's outputs
// changed in place) and applies them at the start of the next frame.
class EngineAdapterMessageDispatcher : public ThreadMessageDispatcher
{
public:
    ~EngineAdapterMessageDispatcher() override { Destroy(); }
    void DispatchMessage(ThreadMessage* message) override;
    // 0, or -10 after a failed resize. The engine's own display settings take the new sizes.
    int ProcessDisplayOutputUpdates(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
                                    const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings);
    int ProcessDisplayGroupOutputUpdates(const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
                                         const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings);
    void RegisterToMessageQueue(ThreadMessageQueue& queue);
    void UnregisterToMessageQueue(ThreadMessageQueue& queue);
    void EmptyStoredUpdateMessages() { single_.clear(); }
    void EmptyGroupStoredUpdateMessages() { group_.clear(); }
    void Destroy()
    {
        EmptyStoredUpdateMessages();
        EmptyGroupStoredUpdateMessages();
    }
    bool HasSingleUpdates() const { return !single_.empty(); }
    bool HasGroupUpdates() const { return !group_.empty(); }
    // A test hook: the next resize fails.
    bool failNextResize = false;

private:
    int apply(std::vector<boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>>& list,
              const boost::intrusive_ptr<TQ::GPU::Renderer>& renderer,
              const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings);

    std::vector<boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>> single_;
    std::vector<boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>> group_;
};

// Drives the mapping renderer: owns the renderer, its own copy of the display settings, the
// engine-side mirror of the document, the render graph and the message queue through which every
// model change arrives. One frame per 16 ms timer tick on the Qt main thread; after a failed frame
// the 35 ms watchdog (Trigger) restarts it, at most 10 times in the life of the program; then it
// stops for good. A failed engine draws no frame, also when a host calls run() itself.
class EngineAdapter : public QObject
{
public:
    enum State : int32_t
    {
        State_Stopped = 0,
        State_Starting = 1,
        State_Running = 2,
        State_Stopping = 3,
        State_Failed = 4,
    };
    class EngineAdapterNotifier : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            EENGINEADAPTERMODE mode = EENGINEADAPTERMODE_PREVIEW;
            int32_t result = 0;
            std::string errorText;
        };
    };
    class EngineAdapterCurrentMasterAdapter : public Observable
    {
    public:
        class Data : public ObservableData
        {
        public:
            TQ::GPU::GPUAdapter* adapter = nullptr;
            TQ::GPU::GPUAdapterOutput* adapterOutput = nullptr;
            boost::intrusive_ptr<TQ::GPU::GPULayout> layout;
            bool fullscreen = false;
        };
    };
    // Makes the renderer for a start; GPUService::CreateRenderer unless a test or a host sets another.
    using RendererFactory = std::function<int(const boost::intrusive_ptr<TQ::GPU::GPULayout>&,
                                              const boost::intrusive_ptr<TQ::GPU::DisplaySettings>&,
                                              TQ::GPU::ZEL_GPU_DESC_RENDERER&,
                                              boost::intrusive_ptr<TQ::GPU::Renderer>&, std::string*)>;
    // The layout and settings a restart starts with (the application's current ones).
    using DisplaySource = std::function<void(boost::intrusive_ptr<TQ::GPU::GPULayout>&,
                                             boost::intrusive_ptr<TQ::GPU::DisplaySettings>&)>;

    EngineAdapter(TQ::GPU::GPUService* service, TQOutputManager& manager, TQSourcePool* pool);
    ~EngineAdapter() override;

    int Start(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
              const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings, EENGINEADAPTERMODE mode);
    void Stop();
    void Restart();
    void StopFullscreen();
    void Trigger();
    // Takes over the caller's reference. True when the message was dropped (engine not running).
    bool PushThreadMessage(ThreadMessage& message);
    void RepositionFullscreenWindows();
    void SetSelectionController(TQSelectionController& controller) { selection_ = &controller; }
    int UpdateDisplaySettingsOutput(const boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>&) { return 0; }
    static bool
    areThereDisplaySettingsOutputsUsed(const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings);
    void Destroy();

    // One frame, as the frame timer runs it.
    void run();

    void SetRendererFactory(RendererFactory factory) { rendererFactory_ = std::move(factory); }
    void SetDisplaySource(DisplaySource source) { displaySource_ = std::move(source); }
    // Stops the frame timer: hosts that call run() from their own loop (and tests) drive the frames.
    void SetTimerEnabled(bool on) { timerEnabled_ = on; }
    // Pictures per render zone from a host, in place of the source pool's (not owned; from the next
    // start on).
    void SetZonePictures(GraphZonePictures* pictures) { zonePictures_ = pictures; }
    // The output windows' properties of every start from now on (a host's choice of cursor), in
    // place of the engine's own.
    void SetOutputWindowProperties(const TQ::GPU::ZEL_OUTPUTWINDOW_PROPS& properties)
    {
        hostWindowProperties_ = properties;
    }

    int32_t GetState() const { return state_; }
    EENGINEADAPTERMODE GetMode() const { return mode_; }
    EENGINEADAPTERMODE GetRequestedMode() const { return requestedMode_; }
    int32_t GetFailureCount() const { return failureCount_; }
    bool HasFrameFailed() const { return frameFailed_; }
    bool IsFrameTimerActive() const;
    const boost::intrusive_ptr<TQ::GPU::Renderer>& GetRenderer() const { return renderer_; }
    const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& GetDisplaySettings() const { return settings_; }
    Graph* GetGraph() const { return graph_; }
    GraphData* GetGraphData() const { return graphData_; }
    ThreadMessageQueue* GetQueue() const { return queue_.get(); }
    EngineAdapterMessageDispatcher* GetDisplayOutputDispatcher() const { return dispatcher_.get(); }
    VivAvev::VivAvevRenderer* GetMiniRenderer() const { return miniRenderer_.get(); }
    FullscreenWindowManager* GetFullscreenWindowManager() const { return windows_.get(); }

    bool debugTools = false;
    EngineAdapterNotifier engineNotifier;
    EngineAdapterCurrentMasterAdapter masterAdapterNotifier;

protected:
    void setMode(EENGINEADAPTERMODE mode);
    int internalStart(const boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
                      const boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings);
    bool doStart();
    void doStop();
    int handleDisplaySettingsOutputUpdate(
        ThreadMessage& message,
        const std::vector<boost::intrusive_ptr<TQ::GPU::DisplaySettingsOutput>>& outputs);
    void failFrame();
    void frame();

private:
    Graph* graph_ = nullptr;         // one reference held, null while stopped
    GraphData* graphData_ = nullptr; // one reference held
    std::unique_ptr<VivAvev::VivAvevRenderer> miniRenderer_;
    TQ::GPU::ZEL_GPU_DESC_RENDERER description_{};
    TQ::GPU::ZEL_OUTPUTWINDOW_PROPS windowProperties_{0};
    std::unique_ptr<ThreadMessageQueue> queue_;
    boost::intrusive_ptr<TQ::GPU::Renderer> renderer_;
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings_;      // a clone of what Start was given
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> startSettings_; // what Start was given
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout_;
    TQ::GPU::GPUService* service_;
    TQOutputManager& manager_;
    TQSourcePool* pool_;
    TQSelectionController* selection_ = nullptr;
    std::unique_ptr<EngineAdapterMessageDispatcher> dispatcher_;
    bool frameFailed_ = false;
    bool firstFramePresented_ = false; // since the last start: its present is logged once
    int32_t failureCount_ = 0;         // never reset
    const int32_t failureLimit_ = 10;
    std::unique_ptr<FullscreenWindowManager> windows_;
    int32_t state_ = State_Stopped;
    EENGINEADAPTERMODE mode_ = EENGINEADAPTERMODE_FULLSCREEN;
    EENGINEADAPTERMODE requestedMode_ = EENGINEADAPTERMODE_FULLSCREEN;
    std::string errorText_;
    RendererFactory rendererFactory_;
    DisplaySource displaySource_;
    bool timerEnabled_ = true;
    GraphZonePictures* zonePictures_ = nullptr;
    std::optional<TQ::GPU::ZEL_OUTPUTWINDOW_PROPS> hostWindowProperties_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace TQ
