#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Model/Persistency/Persistent.h"
#include "Framework/ObservableBase.h"
#include "Framework/ObservableData.h"
#include "Framework/Path.h"
#include "Framework/T_SimpleList.h"
#include "Framework/T_Singleton.h"

class VisualSource;

// One opened visual: the source and the path under which it was first asked for (which differs
// from the source's own path when a missing file was found elsewhere).
struct VisualLibraryItem
{
    VisualSource* source = nullptr;
    std::wstring name;
    bool purgeMark = false;
    bool previewerOnly = false; // made for the source previewer; matched by its requests only
};

enum VisualLibraryEventType
{
    VisualLibraryEvent_Added = 0,
    VisualLibraryEvent_Removed = 1,
    VisualLibraryEvent_Reloaded = 2
};

class VisualLibraryEvent : public ObservableData
{
public:
    VisualLibraryEvent(VisualLibraryEventType kind, VisualSource* source) : kind_(kind), source_(source) {}
    VisualLibraryEventType GetKind() const { return kind_; }
    VisualSource* GetSource() const { return source_; }

private:
    VisualLibraryEventType kind_;
    VisualSource* source_;
};

// The project's registry of opened visual sources: each media file is opened once and handed out
// to every later request for the same path (paths are compared exactly: file systems here tell
// letter cases apart). A file missing when a project loads is searched for beside the project, in
// the folders where earlier missing files were found, and finally by asking the user. Saved as
// the project's "LIBRARY" element.
//
// Threads: the library belongs to the UI thread. Sources are created on a worker thread during a
// project load while the UI thread waits, running the host's idle processing. A source that
// leaves the library (RemoveVisual, Reset, Purge) is not closed at once, because the engine's
// copies of the current frame may still use it: it waits in a release list until the engine has
// finished a frame that began after the removal (EngineFrameDone, engine thread) or the engine
// is not running, and is closed by the next ReleasePending on the UI thread.
class VisualLibrary : public T_Singleton<VisualLibrary>,
                      public T_SimpleList<VisualLibraryItem>,
                      public ObservableBase<ObserverSmallVector>,
                      public Persistent
{
public:
    VisualLibrary();
    ~VisualLibrary() override;

    VisualSource* GetVisual(const Path& path, bool notify, bool previewerOnly);
    bool RemoveVisual(const Path& path, bool previewerOnly);
    void Reset();
    void Purge();
    VisualSource* GetNextVisual(VisualSource* current);
    VisualSource* GetPreviousVisual(VisualSource* current);
    VisualLibraryItem* FindItem(VisualSource* source);

    // The file of the project being loaded: missing files are searched for beside it. Empty
    // outside a load.
    void SetDocument(const std::wstring& documentPath) { document_ = documentPath; }
    const std::vector<std::wstring>& GetFoundFolders() const { return foundFolders_; }

    // Engine thread, once per frame after the frame is drawn.
    static void EngineFrameDone() { engineFrames_.fetch_add(1, std::memory_order_release); }
    // UI thread, when the engine starts and once it has stopped.
    static void SetEngineRunning(bool running);

    // Why the visual at the path did not open, said for the log and the user: the file is
    // missing, cannot be read, is of a type that no player takes, or could not be decoded.
    static std::wstring DescribeFailure(const Path& path);
    // UI tick: closes the removed sources the engine no longer uses.
    void ReleasePending();
    int GetPendingReleaseCount() const { return static_cast<int>(pending_.size()); }

protected:
    void saveContent(TiXmlElement& element) const override;
    bool restoreContent(TiXmlElement& element) override;

private:
    struct Pending
    {
        VisualSource* source;
        std::uint64_t frameMark;
    };

    VisualSource* loadVisual(const Path& path, bool withDocument, bool background, bool previewerOnly);
    VisualSource* createVisualSource(const Path& path, bool background);
    VisualSource* askUser(const Path& path);
    void removeItem(VisualLibraryItem* item, bool notify);
    void releaseLater(VisualSource* source);
    void notify(VisualLibraryEventType kind, VisualSource* source);
    VisualSource* walk(VisualSource* current, bool forward);
    VisualSource* walkCameras(VisualSource* given, bool forward);

    std::vector<std::wstring> foundFolders_;
    bool stopLoading_ = false;
    bool cancelled_ = false;
    std::wstring document_;
    std::vector<Pending> pending_;

    static std::atomic<std::uint64_t> engineFrames_;
    static std::atomic<bool> engineRunning_;
};
