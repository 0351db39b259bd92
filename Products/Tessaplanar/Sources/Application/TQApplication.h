#pragma once

#include "Application/TQMappingStore.h"
#include "EngineAdapter.h"
#include "InterProcess/TQApplicationNotifier.h"
#include "LibBase/Framework/Notifications/T_CallbackObserver.h"
#include "LibBase/System/FileSystem/Path.h"

#include <QApplication>
#include <QDateTime>
#include <QPoint>
#include <QRect>

#include <memory>
#include <set>
#include <string>

class QTimer;
class TQMainWindow;
class TQMonitorIdentifierController;
class TQPreferences;

namespace TQ
{
class EngineAdapterMessageGlue;
class IPCManager;
class TQInputSourcePool;
class TQMaskSourcePool;
class TQOutputManager;
} // namespace TQ
namespace VivAvev
{
class GPUDisplayService;
}

// Tessaplanar's application object: starts every part of the program in a fixed order (log, mode
// and settings store, crash reporter, GPU layer, document, link server, source pools, engine, main
// window), loads the working folder's mapping, runs the 35 ms tick and tears everything down in
// reverse. Qt main thread.
class TQApplication : public QApplication, public TQ::T_CallbackObserver<TQApplication>
{
public:
    TQApplication(int& argc, char** argv);
    ~TQApplication() override;

    bool Init();
    void Destroy();

    int LaunchEngine(TQ::EENGINEADAPTERMODE mode);
    void StopEngine();

    bool NewMapping();
    void CreateDefaultFullscreenSurfaces();
    void ReloadMasks();
    void ReloadMasksOfSelectedVirtualScreens();
    void ActivateAllOutputGroupsExceptGUIOne();
    bool IsMaxNbOfVirtualScreensReached();
    // No platform restriction on external sources here.
    static bool AreExternalSourcesPossible() { return true; }
    void SetDebugHUD(bool on);
    bool IsDebugHUDEnabled() const;
    void RepositionMainWindowToWhereMouseCursorIs();

    bool SaveMapping(TQ::Path& file);
    bool SaveMapping(const std::wstring& file);
    bool LoadMapping(TQ::Path& file, bool interactive);
    bool LoadMapping(const std::wstring& file, bool interactive);
    // The ".tqp" archive (TQApplicationArchive.cpp): export saves the mapping first; import
    // replaces the mapping folder's two files all or nothing and loads the new mapping. False, with
    // a log line, on any failure; an import then leaves the files and the loaded mapping as they were.
    bool ExportMapping(TQ::Path& archive);
    bool ImportMapping(TQ::Path& archive);

    std::wstring GetCurrentMappingPath() const { return workingFolder + L"/Tessaplanar/" + mappingFileName; }
    std::wstring GetCurrentPresetsPath() const { return workingFolder + L"/Tessaplanar/" + outputsFileName; }
    // The working folder of a companion-program mode (Morvane's user resources folder unless the
    // companion is the media server); created when missing.
    bool GetMorvaneResourcesPath(std::wstring& folder);
    bool ReadHalcyondeckLibraryPath(std::wstring& folder);
    // Whether the mapping was read (or made) at start: the auto-save only runs after that.
    bool IsMappingReady() const { return mappingReady_; }

    void applicationTimerTrigger();
    // A work-area change within 1000 ms of an engine launch (either way round), the engine
    // running, only repositions the fullscreen windows: the launch's own mode switch causes it.
    static bool WorkAreaChangeOnlyRepositions(bool engineRunning, const QDateTime& lastLaunch,
                                              const QDateTime& now);
    // The rules of the two window-placement commands on a display's desktop rectangle (left, top,
    // width, height): a group's display holds the window's centre edges included; a display holds
    // the cursor with its right and bottom edges excluded; the relocated client area keeps the
    // cursor's offset on each axis unless it is within 100 pixels of the far edge.
    static bool DisplayHoldsCentre(const QRect& display, const QPoint& centre);
    static bool DisplayHoldsCursor(const QRect& display, const QPoint& cursor);
    static QPoint RelocatedClientPosition(const QRect& display, const QPoint& cursor,
                                          const QPoint& frameOffset);
    void workAreaResized(int);
    void screenCountChanged(int);
    void gpuLayoutRegenerated(TQ::Observable&, TQ::ObservableData* data);
    void ipcManagementUpdate(TQ::Observable&, TQ::ObservableData* data);

    TQMainWindow* GetMainWindow() const { return mainWindow; }
    TQ::TQOutputManager* GetOutputManager() const { return outputManager; }
    TQ::EngineAdapter* GetEngineAdapter() const { return engineAdapter; }
    TQ::IPCManager* GetIPCManager() const { return ipcManager; }
    int32_t GetTicksSinceDisplayChange() const { return ticksSinceDisplayChange; }

    // More live (not removed) surfaces than the 200 a mapping may hold: a count of exactly 200 still
    // lets one more be made.
    static bool IsSurfaceCountOverLimit(const TQ::TQOutputManager& manager);
    static constexpr unsigned int kMaxSurfaces = 200;
    // The default surface names of groups with these names, in this order (the numbering rule).
    static std::string DefaultSurfaceName(const std::string& groupName, int earlierWithSameName);

    TQ::TQApplicationNotifier notifier;
    std::wstring workingFolder;
    std::wstring mappingFileName = L"Mapping.xml";
    std::wstring outputsFileName = L"Outputs.xml";
    bool forceCrash = false;

private:
    // The steps of Init, in their order.
    void startFoundation();
    bool readApplicationMode();
    bool startGPUService();
    void startDocument();
    void watchScreens();
    bool startSourcesAndEngine();
    void startMainWindow();
    void openWorkingFolder();
    void startLinkAndTimer();
    // SIGTERM (a logout, a shutdown) ends the program as Ctrl+Q does, from the event loop: the
    // handler only writes a byte to a socket that a notifier watches.
    void listenForTermination();
    void closeForTermination();

    TQMappingStore makeStore();
    bool loadAtStart(const std::wstring& path);
    void defineAliases();
    void startLog();
    void startCrashReporter();
    bool readDisplays(boost::intrusive_ptr<TQ::GPU::GPULayout>& layout) const;
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> engineSettings() const;

    TQ::TQOutputManager* outputManager = nullptr;
    TQPreferences* preferences = nullptr;
    QTimer* applicationTimer = nullptr;
    TQ::TQInputSourcePool* inputSourcePool = nullptr;
    TQ::TQMaskSourcePool* maskSourcePool = nullptr;
    TQMainWindow* mainWindow = nullptr;
    TQMonitorIdentifierController* monitorIdentifierController = nullptr;
    TQ::GPU::GPUService* gpuService = nullptr;
    std::unique_ptr<VivAvev::GPUDisplayService> displayService_;
    TQ::EngineAdapter* engineAdapter = nullptr;
    TQ::EngineAdapterMessageGlue* engineAdapterMessageGlue = nullptr;
    TQ::IPCManager* ipcManager = nullptr;
    int32_t ticksSinceDisplayChange = 0;
    TQ::EENGINEADAPTERMODE savedEngineMode = TQ::EENGINEADAPTERMODE_PREVIEW;
    QDateTime lastEngineLaunchTime;
    // Groups that had their default surface, or were read from a mapping: no second one.
    std::set<unsigned int> defaultSurfaceCreated_;
    bool mappingReady_ = false;
    // A termination asked for while a mapping was being read: carried out once it is.
    bool terminationPending_ = false;
    std::unique_ptr<TQMappingStore::Prompts> prompts_;
    bool destroyed_ = false;
};
