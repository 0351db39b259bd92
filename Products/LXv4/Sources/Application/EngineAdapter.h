#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include "Model/ApplicationModes.h"
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Application/EngineFrameTimings.h"
#include "Application/FramePacer.h"
#include "Framework/Observable.h"
#include "Framework/ObserverContainers.h"
#include "Framework/T_Singleton.h"
#include "Framework/ThreadSafeObservableBase.h"
#include "GPU/Common/Vector2DI.h"
#include "GPUService/TextureAllocator.h"
#include "Graph/FPSCounter.h"
#include "System/SysThread.h"

class DisplayProperties;
struct GraphInitParams;
class Preferences;
class DisplayerService;
class EffectLibrary;
class RUDPreviewGraph;
class Monitor;
class RenderLayerListEngine;
class RUDGraph;
class TextureToBitmapManager;
class TQIntegrationServiceEngine;
class TransitionLibrary;
class wxWindow;
namespace GPU
{
class Renderer;
class Texture2D;
} // namespace GPU

// What the engine driver tells its observers.
class EngineAdapterEvent : public ObservableData
{
};
// The output could not be started, or it was lost while running: the owner stops the driver.
class SurfaceLostEvent : public EngineAdapterEvent
{
};

// Owns the render engine: runs it on its own thread "Engine", which creates the renderer and the
// engine-wide GPU resources, starts the render graphs and renders one frame per period (16 ms, or
// 8 ms while a fullscreen output of the machine or a standalone fullscreen mapping is driven)
// until it is told to stop.
// Threads: Start, Stop, SetMode, GetState, IsFullscreen, IsExclusiveMode and GetTiming run on the
// UI thread; everything else on the engine thread, which alone touches the renderer, the graphs,
// the displayers and the integration engine between Start and the end of Stop. Observers are
// notified on the thread where the failure happened (the engine thread for most of them).
class EngineAdapter : public T_Singleton<EngineAdapter>,
                      public ThreadSafeObservableBase<ObserverStaticVector<16>>,
                      public SysThread,
                      public GPU::TextureAllocator
{
public:
    enum State
    {
        Stopped = 0,
        Starting = 1,
        Running = 2,
        Stopping = 3,
        Failed = 4
    };
    // The display-update result that means the output surface is gone.
    static constexpr int kSurfaceLost = -110;
    // How long each wait of Stop lasts at most before it gives up on the engine thread.
    static constexpr int kStopTimeoutMs = 5000;

    EngineAdapter();
    ~EngineAdapter() override;

    void SetMode(bool fullscreen, wxWindow* window);
    bool IsFullscreen() const { return fullscreen_; }
    bool IsExclusiveMode() const { return displayOutputMode_ != DisplayOutputMode_OwnDisplays || exclusive_; }
    int GetState() const { return state_.load(); }
    // For tools that must see every state (a watcher polling GetState misses a short one on a busy
    // machine): called with each new state on the thread that sets it, the UI thread for Starting,
    // Stopping and Stopped, the engine thread for Running and Failed. Set before Start.
    void SetStateListener(std::function<void(int)> listener) { stateListener_ = std::move(listener); }
    // True when the engine thread was started. Failures later on the engine thread end in state 4
    // with one SurfaceLostEvent.
    bool Start();
    // Waits for the engine thread (each wait bounded by the stop timeout) and releases the output.
    // False when the thread did not finish in time; it is then left to end on its own, and the
    // renderer stays with it.
    bool Stop();
    void GetTiming(float& fps, float& average, float& frequency);

    // The frame period the running engine chose, in milliseconds (0 before the engine started).
    int GetPeriod() const { return period_.load(); }
    // The frames' period: a standalone fullscreen mapping at its fixed short period (8 ms); every
    // other output, the machine's own fullscreen display included, at its display's refresh where
    // the display tells it (`displayHertz`), else 16 ms: a frame the display cannot show is
    // nobody's and takes a core the decoders and the rasteriser want.
    static std::chrono::nanoseconds FramePeriod(bool mappingFullscreen, double displayHertz);
    // The system id of the last engine thread (0 before the first run), for tools that must know
    // when it is really gone.
    long GetThreadId() const { return threadId_.load(); }
    void SetStopTimeout(int milliseconds) { stopTimeoutMs_ = milliseconds; }
    // Frames rendered and handed to the outputs since Start.
    long GetFrameCount() const { return frames_.load(); }
    // The source previewer's graph, when the program has one (not owned; set before Start).
    void SetPreviewGraph(RUDPreviewGraph* graph) { previewGraph_ = graph; }
    // The engine thread's time (seconds) spent reading the layer previews back, since construction.
    double GetLayerPreviewSeconds() const
    {
        return static_cast<double>(layerPreviewNanoseconds_.load()) * 1e-9;
    }
    // Master previews read back since construction (none while no window shows the master).
    long GetMasterReadBackCount() const { return masterReadBacks_.load(); }
    // The time each phase of the frames took since Start, while switched on (off by default:
    // switch it on before Start). Read from any thread.
    EngineFrameTimings& GetFrameTimings() { return timings_; }
    const EngineFrameTimings& GetFrameTimings() const { return timings_; }
    // The master-preview read-back of the current run ("output" in the converter pool).
    TextureToBitmapManager* GetMasterPreviewConverter() const { return converter_.get(); }

    bool Execute() override;

private:
    // Start's steps on the UI thread: the output of the mapping or of a display of the machine
    // (false when there is none), then the thread.
    bool chooseMappingOutput(Preferences& preferences);
    bool chooseDisplayOutput(Preferences& preferences);
    bool startThread();
    // The engine thread's start: the renderer, then the resources, libraries, pool and graphs in
    // their order (startResources names the first failure, or gives null).
    bool startEngine(int& period);
    const wchar_t* startResources(GraphInitParams& params, int& period);
    GPU::Vector2DI outputSize() const;
    GPU::Vector2DI poolSize() const;
    bool createRenderer();
    void closeEngine();
    int updatePreviewWindows();
    // Kept: the graph drew nothing this frame.
    void updateLayerPreviews(DisplayerService& displayers, bool kept);
    void processBlackout();
    int updateFullscreen();
    int updateTQDLLRenderZones(RenderLayerListEngine* list);
    void runFrame();
    // A standalone mapping engine drives fullscreen windows of the mapping file.
    bool mappingFullscreen() const;
    bool isBlackout();
    // With the timings on, the mean of each phase since the last call goes to the log.
    void logTimings();
    bool hasLeftStarting() const { return state_.load() != Starting; }
    void setState(State state);
    bool hasFinished() const { return IsFinished(); }
    // Waits, bounded by the stop timeout, running the idle processing between checks.
    bool waitFor(bool (EngineAdapter::*done)() const);
    // Sets state 4 and tells the observers, once per failure.
    void fail();
    void notifySurfaceLost();
    void releaseDisplayProperties();

    FramePacer pacer_;                                  // engine thread
    double displayHertz_ = 0.0;                         // UI thread at Start: the display's rate, 0 unknown
    FPSCounter frameCounter_;                           // engine thread; Start resets it
    EngineFrameTimings timings_;                        // engine thread adds; Start resets it
    std::unique_ptr<TextureToBitmapManager> converter_; // engine thread, between startEngine and closeEngine
    // The layer previews' read-back, all layers in one picture of tiles at the previews' size;
    // engine thread.
    std::unique_ptr<TextureToBitmapManager> layerConverter_;
    // Which layers the layer read-back under way holds (it is read one frame late); engine thread.
    std::array<bool, 8> layerPresentRead_{};
    // Engine thread: the last read-back of the master, of the layer previews, was of a frame that
    // drew nothing, so it read the last drawn composite and the next ones need not.
    bool masterReadKept_ = false;
    bool layersReadKept_ = false;
    // Engine thread: whether the master preview has been handed a picture since the start, and
    // whether the effects have been prepared (EffectLibrary::PrepareAll) once it had.
    bool masterUpdated_ = false;
    bool effectsPrepared_ = false;
    GPU::Texture2D* masterPreviewTexture_ = nullptr; // engine thread; not owned
    std::atomic<int> state_{Stopped};                // both threads
    std::function<void(int)> stateListener_;         // set on the UI thread before Start
    RUDGraph* graph_;                                // taken at construction
    RUDPreviewGraph* previewGraph_ = nullptr;        // set on the UI thread before Start
    std::unique_ptr<GPU::Renderer> renderer_;        // engine thread while it runs; UI thread in Stop
    DisplayProperties* displayProperties_ = nullptr; // owned unless it is the monitor's
    EffectLibrary* effects_;
    TransitionLibrary* transitions_;
    Monitor* fullscreenMonitor_ = nullptr; // UI thread; set while a display of the machine runs fullscreen
    bool fullscreen_ = false;              // UI thread; read by the engine thread while it starts
    bool exclusive_ = false;
    wxWindow* window_ = nullptr;
    int displayOutputMode_ = 0; // read at Start; the engine thread reads it after
    int integrationMode_ = 2;
    int gpuAdapterPreference_ = -1;
    std::unique_ptr<TQIntegrationServiceEngine> integrationEngine_; // UI thread creates and frees it
    std::atomic<int> period_{0};
    std::atomic<long> frames_{0};
    long newPictureFrames_ = 0; // engine thread: frames of them in which a layer showed a new picture
    // Engine thread: by layer index, the frames in which that layer showed a new picture, and the
    // layers that played a source in any frame since the start.
    std::array<long, 8> layerNewPictures_{};
    uint32_t playedLayers_ = 0;
    std::array<EngineFrameTimings::Totals, EngineFrameTimings::kPhaseCount> loggedTimings_{}; // engine thread
    // With the timings on, the frame after each count line lists its draws in the log (engine thread).
    bool traceNextFrame_ = false;
    std::vector<std::string> drawTrace_; // engine thread
    uint32_t lastFramesLogged_ = 0;      // engine thread: when the frame count last went to the log
    GPU::Vector2DI converterSize_;       // engine thread: the size the master is read back at
    std::atomic<long long> layerPreviewNanoseconds_{0};
    std::atomic<long> masterReadBacks_{0};
    std::atomic<bool> failureNotified_{false};
    std::atomic<long> threadId_{0};
    std::atomic<float> frequency_{0.0f};   // written by the engine thread when it starts
    std::atomic<float> averageRate_{0.0f}; // the frame counter's average, after every frame
    int stopTimeoutMs_ = kStopTimeoutMs;
    bool threadStarted_ = false; // UI thread: Start succeeded and Stop has not seen the end
};
