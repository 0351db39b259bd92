#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/ObserverContainers.h"
#include "Framework/T_Singleton.h"
#include "Framework/ThreadSafeObservableBase.h"
#include "Services/VisualSources/VisualSourceType.h"

class Path;
class VisualHandler;
class VisualSizer;
class VisualSource;

// Why a handler did not open a path.
struct SourceRefusal
{
    int32_t fourCC = 0;
    std::wstring reason;
};

// Turns a media path into an initialised source by asking the handlers in preference order.
// Also keeps the working-size rules of each kind of source, the snapshot sizer, the display rate
// and the frame-presented notification that movie players observe.
//
// Threads: the handler list and the sizers are filled on the GUI thread at start-up and only read
// afterwards (GetSource runs on the GUI thread, on the engine thread during graph set-up and under
// the managed service's lock); OnFramePresented runs on the engine thread.
class VisualSourceService : public T_Singleton<VisualSourceService>,
                            public ThreadSafeObservableBase<ObserverStaticVector<16>>
{
public:
    VisualSourceService();
    ~VisualSourceService() override;

    bool Boot(bool first, bool second);
    // Owned by the caller; null with one log line when no handler gives a source that initialises.
    // With `refusals`, each handler that made a source that did not open says why there.
    VisualSource* GetSource(const Path& path, int* fourCC, bool useSizer,
                            std::vector<SourceRefusal>* refusals = nullptr);
    // Takes ownership; null is ignored.
    void AddVisualSourceHandler(VisualHandler* handler);
    VisualHandler* GetHandler(int fourCC) const;
    const std::vector<VisualHandler*>& GetHandlers() const { return handlers_; }

    void SetSizer(VisualSourceType type, VisualSizer* sizer);
    VisualSizer* GetSizer(VisualSourceType type) const;
    // Takes ownership and deletes the previous one.
    void SetSnapshotSizer(VisualSizer* sizer);
    VisualSizer* GetSnapshotSizer() const { return snapshotSizer_; }

    void SetMonitorFrameRate(float rate) { displayRate_ = rate; }
    double GetMonitorFrameRate() const { return displayRate_; }
    // Read by the Flash players when they make their frame clock.
    void SetFlashFrameRateDivider(int divider);
    int GetFlashFrameRateDivider() const { return flashFrameRateDivider_; }

    void OnFramePresented();
    // The engine frames presented since the start: a texture a source replaces during a frame is
    // kept until this count has moved on (another user may still draw it in that frame).
    static std::uint64_t PresentedFrames();

private:
    static constexpr int SizerCount = 5;

    std::vector<VisualHandler*> handlers_; // owned; fixed after Boot
    VisualSizer* sizers_[SizerCount] = {}; // not owned
    VisualSizer* snapshotSizer_ = nullptr; // owned
    double displayRate_ = 60.0;
    int flashFrameRateDivider_ = 1;
};
