/*
 * Builds the running program from its parts, drives it and takes it down again. Init runs the
 * start steps in a fixed order, each relying on objects made before it, and stops at the first one
 * that fails; Destroy undoes them and copes with a partial start. Between the two, a timer tick
 * drives the parts, while notifications about the displays and the link relaunch the engine or
 * reposition its windows. Mappings are loaded and saved through a store built afresh for each
 * call, and mappingReady_ tells the termination path when the document is whole.
 */
#include "Application/TQApplication.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutput.h"
#include "Model/TQOutputGroup.h"
#include "Model/TQOutputManager.h"
#include "Model/VirtualScreen/Geometry/TQGeometryRotRectangle.h"
#include "Model/VirtualScreen/TQVirtualScreenOutput.h"
#include "Model/VirtualScreen/TQVirtualScreenSampling.h"
#include "Model/VisualSources/TQSourcePool.h"
#include "Model/VisualSources/TQImageSource.h"
#include "Persistency/TQFiles.h"

#include "Application/ApplicationInfo.h"
#include "Application/ApplicationMode.h"
#include "Application/TQPreferences.h"
#include "Crash/CrashReporter.h"
#include "EngineAdapterMessageGlue.h"
#include "GPU/Service/GPUService.h"
#include "InterProcess/IPCManager.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"
#include "Model/TQInputSourcePool.h"
#include "UI/TQMainwindow/TQMainWindow.h"
#include "UI/TQMonitorIdentifierController.h"
#include "UI/TQSelectionController.h"
#include "Files/UserHome.h"
#include "VivAvev/DisplaySettingsOutputGenerator/DisplaySettingsOutputGenerator.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <tinyxml2.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using TQ::TQLog;

namespace
{
// The path and log interfaces take wide text, while the file system calls and stdio here take
// narrow text; this helper and the next are the crossing points.
std::string narrow(const std::wstring& s)
{
    return TQ::TQStringConvert::Convert(s);
}
std::wstring wide(const std::string& s)
{
    return TQ::TQStringConvert::Convert(s);
}

// The user's base folders after the XDG rules: an absolute variable wins, else the default below
// the home folder.
std::string xdgFolder(const char* variable, const char* fallback)
{
    const char* v = std::getenv(variable);
    // An unset, empty or relative value fails this test. With the home folder "/home/u", the
    // fallback ".config" then gives "/home/u/.config".
    if (v && v[0] == '/')
        return v;
    const std::string home = UserHome::Find();
    return home.empty() ? std::string() : home + "/" + fallback;
}

// The termination socket pair: the signal handler writes to [1], the notifier reads [0].
int gTerminationSockets[2] = {-1, -1};

// Runs in signal context, so it only drops a byte into the socket pair; the notifier made in
// listenForTermination does the real work later, from the event loop.
void onTerminationSignal(int)
{
    // Only async-signal-safe calls here.
    const int saved = errno;
    const char byte = 1;
    // The socket is non-blocking, so a full buffer makes the write fail at once instead of hanging
    // the handler. The bytes already queued wake the notifier anyway, which is why the result can
    // be dropped.
    [[maybe_unused]] const ssize_t written = ::write(gTerminationSockets[1], &byte, 1);
    // The write may change errno, and the interrupted code may be about to read its own value.
    errno = saved;
}

// Stays null when the log cannot be opened; the sink then writes to stderr alone.
FILE* gLogFile = nullptr;
// Held by the sink while it writes, so that lines logged from different threads do not mix.
std::mutex gLogMutex;

// The message boxes of a mapping load.
class DialogPrompts : public TQMappingStore::Prompts
{
public:
    // Anything but the Retry button, closing the box included, counts as a no.
    bool RetryConversion() override
    {
        return QMessageBox::warning(nullptr, "Conversion",
                                    "Found temporary conversion file. You want to try to convert it again or "
                                    "close the application?",
                                    QMessageBox::Retry | QMessageBox::Close,
                                    QMessageBox::Retry) == QMessageBox::Retry;
    }
    TQMappingStore::OldFormatChoice AskOldFormat() override
    {
        // The box comes back until clickedButton is one of the three, so the caller gets a choice
        // that was really made.
        for (;;)
        {
            QMessageBox box(QMessageBox::Question, "Export old version",
                            "The library format has changed. Continue or close the application?");
            QPushButton* exportButton = box.addButton("continue and export", QMessageBox::YesRole);
            QPushButton* convertButton = box.addButton("continue and don't export", QMessageBox::NoRole);
            QPushButton* closeButton = box.addButton(QMessageBox::Close);
            box.exec();
            if (box.clickedButton() == static_cast<QAbstractButton*>(exportButton))
                return TQMappingStore::OldFormatChoice::Export;
            if (box.clickedButton() == static_cast<QAbstractButton*>(convertButton))
                return TQMappingStore::OldFormatChoice::Convert;
            if (box.clickedButton() == static_cast<QAbstractButton*>(closeButton))
                return TQMappingStore::OldFormatChoice::Close;
        }
    }
    std::string ChooseArchiveName() override
    {
        // A cancelled dialog gives a null string, which becomes an empty name for the caller.
        return QFileDialog::getSaveFileName(nullptr, "Save File", QString(), "Mapping files (*.tqp)")
            .toStdString();
    }
    void TooNew(int version, int supported) override
    {
        QMessageBox::critical(
            nullptr, "File to new",
            QString::asprintf("File version is %d, but only up to %d is supported", version, supported));
    }
    void SavingFailed() override
    {
        QMessageBox::critical(nullptr, "Saving error", "Failed saving mapping in Library!");
    }
};
// Ends a part that has its own Destroy step, then deletes it.
template <class T> void destroyAndDelete(T*& part)
{
    // After a start that stopped early some parts were not made; they are skipped here.
    if (!part)
        return;
    part->Destroy();
    delete part;
    // The parameter is a reference to the member itself, so later null checks see the part as
    // gone.
    part = nullptr;
}

// Holds the auto-save off while the document is rebuilt (its dialogs run event loops, in which
// the window's timer would otherwise save a half-read document over the file).
class AutoSaveSuspension
{
public:
    // Remembers the flag before clearing it, which makes nested holds work: an inner one finds
    // false and puts false back, and the outermost restores the first value.
    explicit AutoSaveSuspension(bool& ready) : ready_(ready), was_(ready) { ready_ = false; }
    ~AutoSaveSuspension() { ready_ = was_; }
    // A copy would put the flag back a second time, perhaps while another hold is still running.
    AutoSaveSuspension(const AutoSaveSuspension&) = delete;
    AutoSaveSuspension& operator=(const AutoSaveSuspension&) = delete;

private:
    bool& ready_;
    const bool was_;
};

} // namespace

TQApplication::TQApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Starts at 1 to pass over the program name. QApplication has already taken the options it
    // knows out of argc and argv. The flag found here acts only in Init, once the crash reporter
    // runs.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "-forcecrash")
            forceCrash = true;
}

TQApplication::~TQApplication()
{
    // After an earlier explicit call this one returns at once, through destroyed_.
    Destroy();
}

std::string TQApplication::DefaultSurfaceName(const std::string& groupName, int earlierWithSameName)
{
    // The first group named "Wall" gives "Default Surface (Wall)"; the second, with one earlier
    // namesake, gives "Default Surface (Wall) (1)".
    std::string name = "Default Surface (" + groupName + ")";
    if (earlierWithSameName > 0)
        name += " (" + std::to_string(earlierWithSameName) + ")";
    return name;
}

// Must run before anything resolves a path such as "log:log.txt", so startFoundation calls it
// ahead of startLog.
void TQApplication::defineAliases()
{
    // The program folder holds the program itself, beside Morvane ("bin:Tessaplanar" to Morvane).
    const std::string bin = applicationDirPath().toStdString();
    TQ::Path::SetAlias(L"bin", wide(bin));
    std::printf("%s\n", bin.c_str());
    // Standard output is fully buffered when it is a pipe, so without the flush a reading process
    // would get the folder much later.
    std::fflush(stdout);
    TQ::Path::SetAlias(L"halcyondeckPref", wide(xdgFolder("XDG_CONFIG_HOME", ".config") + "/Halcyondeck5"));
    // Morvane's own user resources folder: the two programs share the working folder.
    TQ::Path::SetAlias(L"morvaneResources",
                       wide(xdgFolder("XDG_DATA_HOME", ".local/share") + "/Zentil/Morvane"));
    const std::string log = xdgFolder("XDG_STATE_HOME", ".local/state") + "/Zentil/Tessaplanar";
    std::error_code ec;
    // The folder has to exist before startLog opens its file, since fopen makes no folders. A
    // failure is not reported here; the log then goes to stderr only.
    fs::create_directories(log, ec);
    TQ::Path::SetAlias(L"log", wide(log));
}

void TQApplication::startLog()
{
    const std::string path = narrow(TQ::Path(L"log:log.txt").GetPath());
    // Append mode keeps the lines of earlier runs.
    gLogFile = std::fopen(path.c_str(), "a");
    TQLog::SetSink(
        [](const char* file, int line, const std::wstring& message)
        {
            const std::string text = narrow(message);
            std::lock_guard<std::mutex> lock(gLogMutex);
            // Only the part after the last slash is logged: "Sources/Application/A.cpp" gives
            // "A.cpp". A path without a slash stays whole, and a null file gives an empty name.
            const char* name = file ? std::strrchr(file, '/') : nullptr;
            name = name ? name + 1 : (file ? file : "");
            if (gLogFile)
            {
                std::fprintf(gLogFile, "%s:%d %s\n", name, line, text.c_str());
                // Flushed after each line, so that the file on disk, which is attached to crash
                // reports, holds what was logged just before a crash.
                std::fflush(gLogFile);
            }
            std::fprintf(stderr, "%s\n", text.c_str());
        });
}

// Relies on startFoundation: the "log" alias gives the folder and the attachment, and
// ApplicationInfo::Init has filled the annotations.
void TQApplication::startCrashReporter()
{
    CrashReporter::Settings s;
    s.product = "Tessaplanar";
    s.databaseFolder = narrow(TQ::Path(L"log:").GetPath()) + "/crashes";
    s.annotations = {{"identifier", "unknown"},
                     {"version", ApplicationInfo::versionString_},
                     {"revision", ApplicationInfo::sourceRevision_},
                     {"build date", ApplicationInfo::buildDate_}};
    s.attachments = {{"log.txt", narrow(TQ::Path(L"log:log.txt").GetPath())}};
    CrashReporter::Start(s);
}

// False means that the program cannot go on. The step that failed has already told the user in a
// message box, and what was built up to then is left for Destroy.
bool TQApplication::Init()
{
    startFoundation();
    // Set up ahead of the slow steps, so that a SIGTERM during the start is taken in and carried
    // out once the mapping has been read.
    listenForTermination();
    if (!readApplicationMode())
        return false;
    startCrashReporter();
    // Only after the reporter has started can this crash produce a report.
    if (forceCrash)
        std::raise(SIGSEGV);
    if (!startGPUService())
        return false;
    // The source pools and the engine adapter of the next step are given the output manager by
    // reference, so the document has to exist first.
    startDocument();
    if (!startSourcesAndEngine())
        return false;
    startMainWindow();
    // Comes after startMainWindow, which enables the groups: CreateDefaultFullscreenSurfaces
    // passes over groups whose display is disabled, so called earlier it could leave displays
    // without a surface.
    openWorkingFolder();
    // Last, so that no tick runs while the mapping is still being read.
    startLinkAndTimer();
    return true;
}

// Information, aliases and the log: what every later step reports through.
void TQApplication::startFoundation()
{
    ApplicationInfo::Init();
    setQuitOnLastWindowClosed(true);
    defineAliases();
    startLog();
    TQLog::UserLog(__FILE__, __LINE__, L"%ls %ls", wide(ApplicationInfo::applicationName_).c_str(),
                   wide(ApplicationInfo::versionString_).c_str());
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", std::wstring(38, L'-').c_str());
}

bool TQApplication::readApplicationMode()
{
    if (TheApplicationMode::Instance().Init())
        return true;
    // Init has already logged the exact cause; the box gives only the general one.
    QMessageBox::critical(nullptr, QApplication::tr("Tessaplanar"),
                          QApplication::tr("Error with resource file. could not launch Tessaplanar"));
    return false;
}

bool TQApplication::startGPUService()
{
    gpuService = new TQ::GPU::GPUService();
    // The call needs these three outputs, but only the sign of its result decides here: a negative
    // one is a failure.
    bool a = false, b = false, c = false;
    if (gpuService->Init(a, b, c) >= 0)
        return true;
    TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                   L"Application: FATAL ERROR intializing GPUService! Insufficient Hardware! Update Video "
                   L"drivers!");
    QMessageBox::critical(nullptr, "Error: Could not launch application!",
                          "Could not launch Tessaplanar! Insufficient Hardware! Update Video drivers!");
    return false;
}

// The output manager on the machine's displays, the preferences, and the desktop's screen signals.
void TQApplication::startDocument()
{
    // outputManager gets a plain pointer to this object, so Destroy deletes the manager before it
    // resets the service.
    displayService_ = std::make_unique<VivAvev::GPUDisplayService>(*gpuService);
    outputManager = new TQ::TQOutputManager();
    outputManager->Init(displayService_.get());
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Initialized TQOutputManager");

    preferences = new TQPreferences();
    preferences->Init();
    // Needs readApplicationMode to have run. The settings pointer is still null when the mode file
    // names neither "MRV" nor "KQ".
    preferences->ReadSettings(TheApplicationMode::Instance().settings);
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Initialized preferences");
    watchScreens();
}

// A screen's new size and a screen more or less, as the desktop reports them.
void TQApplication::watchScreens()
{
    auto watchScreen = [this](QScreen* screen)
    {
        // The index is looked up when the signal fires and not stored, because it shifts when
        // other screens come and go.
        QObject::connect(screen, &QScreen::geometryChanged, this,
                         [this, screen](const QRect&)
                         { workAreaResized(static_cast<int>(QGuiApplication::screens().indexOf(screen))); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    // A screen that appears later needs its own geometry connection, or its size changes would go
    // unnoticed.
    QObject::connect(qApp, &QGuiApplication::screenAdded, this,
                     [this, watchScreen](QScreen* screen)
                     {
                         watchScreen(screen);
                         screenCountChanged(static_cast<int>(QGuiApplication::screens().size()));
                     });
    // Nothing has to be disconnected for the screen that left: Qt drops the connections of a
    // QScreen when it is destroyed.
    QObject::connect(qApp, &QGuiApplication::screenRemoved, this,
                     [this](QScreen*)
                     { screenCountChanged(static_cast<int>(QGuiApplication::screens().size())); });
}

// The link server (not yet serving), the two source pools, the engine and the glue that feeds it;
// false when another Tessaplanar of the user serves the link already.
bool TQApplication::startSourcesAndEngine()
{
    // Made this early for its segment name, which the check below needs, and for the input source
    // pool. Its Init waits until startLinkAndTimer, when the mapping is in place.
    ipcManager = new TQ::IPCManager();
    // One Tessaplanar of a user serves the link with the companion: a second one ran unlinked.
    if (TQ::IPCManager::AnotherServerIsRunning(ipcManager->segmentName))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                       L"Shared Memory : another server is connected to the shared memory: not started");
        QMessageBox::critical(
            nullptr, "Tessaplanar",
            "Tessaplanar is already running: the Tessaplanar that runs serves the link with "
            "the companion program. Quit it before starting Tessaplanar again.");
        return false;
    }
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Initialized IPCManager");

    inputSourcePool = new TQ::TQInputSourcePool();
    inputSourcePool->Init(
        gpuService, *outputManager, *ipcManager,
        TheApplicationMode::Instance().mode == ApplicationMode::Mode_Morvane ? "Morvane" : "Halcyondeck");
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Initialized TQInputSourcePool");
    maskSourcePool = new TQ::TQMaskSourcePool();
    maskSourcePool->Init();
    outputManager->SetMaskSourcePool(maskSourcePool);
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Initialized TQMaskSourcePool");

    engineAdapter = new TQ::EngineAdapter(gpuService, *outputManager, inputSourcePool);
    engineAdapter->SetDisplaySource(
        [this](boost::intrusive_ptr<TQ::GPU::GPULayout>& layout,
               boost::intrusive_ptr<TQ::GPU::DisplaySettings>& settings)
        {
            // Layout and settings are read anew on each call and not kept, so the adapter gets the
            // displays as they are at that moment. If the layout cannot be read, the settings go
            // out without being matched to it.
            readDisplays(layout);
            settings = engineSettings();
            if (layout)
                settings->ResyncWithGPULayout(layout);
        });
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Initialized EngineAdapter");
    // The link now holds the adapter; Destroy takes this registration back before it deletes the
    // adapter.
    ipcManager->RegisterEngineAdapter(engineAdapter);
    engineAdapterMessageGlue =
        new TQ::EngineAdapterMessageGlue(*outputManager, inputSourcePool, *engineAdapter);
    engineAdapterMessageGlue->Init();
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Initialized EngineAdapterMessageGlue");
    return true;
}

// The main window with the display identifiers, shown; then the displays are read and every group
// but the interface's goes on.
void TQApplication::startMainWindow()
{
    mainWindow = new TQMainWindow(nullptr, this);
    monitorIdentifierController = new TQMonitorIdentifierController(mainWindow, outputManager, engineAdapter);
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Initialized TQMonitorIdentifierController");
    mainWindow->Init(outputManager, inputSourcePool, maskSourcePool, preferences,
                     monitorIdentifierController);
    // Destroy undoes this while both the window and the adapter still exist.
    mainWindow->RegisterCallback(engineAdapter->engineNotifier, &TQMainWindow::EngineAdapterNotification);
    // Shown before the groups are activated below, because ActivateAllOutputGroupsExceptGUIOne
    // finds the interface's display from the window's geometry.
    mainWindow->show();
    outputManager->DisplayHasReconfigured();
    if (TQSelectionController* selection = mainWindow->GetSelectionController())
    {
        engineAdapterMessageGlue->SetSelectionController(*selection);
        engineAdapter->SetSelectionController(*selection);
    }
    outputManager->SetMultiSampled(preferences->multiSampling);
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Initialized GUI");
    // Registered only after the DisplayHasReconfigured call above, so whatever that call announces
    // does not reach gpuLayoutRegenerated before the engine has been launched.
    RegisterCallback(outputManager->gpuLayoutNotifier, &TQApplication::gpuLayoutRegenerated);
    ActivateAllOutputGroupsExceptGUIOne();
}

// The working folder shared with the companion, and in it the current mapping (or the default
// surfaces when there is none).
void TQApplication::openWorkingFolder()
{
    if (TheApplicationMode::Instance().mode == ApplicationMode::Mode_Halcyondeck)
    {
        if (!ReadHalcyondeckLibraryPath(workingFolder))
        {
            TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Error : Halcyondeck Library not found");
            // A cancelled dialog gives an empty path, so the question comes back until a folder is
            // chosen.
            while (workingFolder.empty())
            {
                QMessageBox::information(nullptr, QString(),
                                         "Halcyondeck Library not found, please choose a working directory");
                workingFolder =
                    QFileDialog::getExistingDirectory(mainWindow, "working directory").toStdWString();
            }
        }
    }
    else
        GetMorvaneResourcesPath(workingFolder);

    // The store borrows these prompts as a plain pointer, so they must exist before the first
    // load.
    prompts_ = std::make_unique<DialogPrompts>();
    if (workingFolder.empty())
        CreateDefaultFullscreenSurfaces();
    else
    {
        std::error_code ec;
        // An existing folder is no error for create_directory. The error code is not looked at: if
        // the folder could not be made, the mapping below is simply not found and the default
        // surfaces are made.
        fs::create_directory(narrow(workingFolder + L"/Tessaplanar/"), ec);
        const std::wstring current = GetCurrentMappingPath();
        if (fs::exists(narrow(current), ec))
        {
            TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Load current mapping...");
            // False means that neither the mapping nor its last good copy could be opened. The
            // groups are then fresh and active, ready for their default surfaces.
            if (!loadAtStart(current))
                CreateDefaultFullscreenSurfaces();
        }
        else
            CreateDefaultFullscreenSurfaces();
    }
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Default Fullscreen Surfaces");
    // From here on the document is whole: a termination request that has been waiting goes through
    // at its next try.
    mappingReady_ = true;
}

// The link starts serving, the engine previews, and the 35 ms tick begins.
void TQApplication::startLinkAndTimer()
{
    // Follows the mapping load, so that a companion that connects meets a finished document.
    ipcManager->Init(&notifier);
    ipcManager->RegisterOutputManager(outputManager);
    LaunchEngine(TQ::EENGINEADAPTERMODE_PREVIEW);
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Launched engine");
    mainWindow->EngineIsLaunched();
    ipcManager->SyncSharedMemWithCanvasVariables();

    applicationTimer = new QTimer(this);
    QObject::connect(applicationTimer, &QTimer::timeout, this, [this] { applicationTimerTrigger(); });
    applicationTimer->start(35);
    mainWindow->SelectFirstOutputGroup();
    // Passed on by hand once, because the callback is registered only on the next line and would
    // miss a connection made since the link began to serve.
    inputSourcePool->ipcManagementUpdate(ipcManager->GetConnectionInfo());
    RegisterCallback(ipcManager->notifier, &TQApplication::ipcManagementUpdate);
}

void TQApplication::listenForTermination()
{
    // Non-blocking serves both ends: the handler's write cannot hang and the read loop below can
    // end. Close-on-exec keeps child processes from inheriting the pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gTerminationSockets) != 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"The termination signal cannot be watched: %s",
                       std::strerror(errno));
        // No handler has been installed at this point, so SIGTERM keeps its earlier action, by
        // default ending the program without a save.
        return;
    }
    auto* notifier = new QSocketNotifier(gTerminationSockets[0], QSocketNotifier::Read, this);
    QObject::connect(notifier, &QSocketNotifier::activated, this,
                     [this]
                     {
                         char bytes[16];
                         // Empties the socket, since a byte left behind would wake the notifier
                         // again. On an empty non-blocking socket read returns -1, which ends the
                         // loop.
                         while (::read(gTerminationSockets[0], bytes, sizeof bytes) > 0)
                         {
                         }
                         // A second request while the first is carried out adds nothing.
                         if (!terminationPending_)
                             closeForTermination();
                     });
    struct sigaction action
    {
    };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Lets the system calls that support it resume after the signal instead of failing with EINTR
    // in unrelated code.
    action.sa_flags = SA_RESTART;
    // Installed last, when the socket pair and the notifier exist, so the handler has a valid
    // descriptor to write to.
    sigaction(SIGTERM, &action, nullptr);
}

// As Ctrl+Q: the mapping and the settings are saved and the program ends with 0; nobody is there to
// answer a question, so a mapping that cannot be saved is logged and the last saved one kept. While
// a mapping is being read or replaced (the start, an import, a new mapping: their dialogs run event
// loops) nothing is saved yet: the end is tried again until that is over.
void TQApplication::closeForTermination()
{
    if (!mappingReady_ || !mainWindow)
    {
        // Logged on the first wait only; the retries find terminationPending_ already set.
        if (!terminationPending_)
            TQLog::UserLog(__FILE__, __LINE__, L"%ls",
                           L"Termination requested: waiting until the mapping is read");
        terminationPending_ = true;
        // A timer and not a waiting loop: the code that will set mappingReady_ runs on this same
        // thread and has to get on with its work. Each try that comes too early arms the next one.
        QTimer::singleShot(100, this, [this] { closeForTermination(); });
        return;
    }
    terminationPending_ = true;
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Termination requested: saving the mapping and quitting");
    mainWindow->SaveMappingBeforeQuitting(false);
    quit();
}

// A mapping that does not load is moved aside and the program goes on with its last good copy (the
// last mapping that was saved and read back) or with a new mapping; the user is told which file went
// where and what is open now. Closing never writes over the file the user may still want. The ".bak"
// of a conversion is left alone: it is the file as it was before the conversion.
bool TQApplication::loadAtStart(const std::wstring& path)
{
    if (LoadMapping(path, true))
        return true;
    const std::string file = narrow(path);
    const std::string lastGood = file + TQMappingStore::kLastGoodSuffix;
    // The time in the name keeps files moved aside on earlier starts from being overwritten.
    const std::string aside =
        file + ".failed-" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss").toStdString();
    std::error_code ec;
    fs::rename(file, aside, ec);
    // The failed load may have left some groups behind, so the document is emptied and its groups
    // are made again from the displays before anything else is tried.
    outputManager->DestroyAllGroups();
    outputManager->RegenerateGPULayout(true);
    const bool haveLastGood = fs::exists(lastGood, ec);
    bool restored = false;
    // Copied and not moved, so the last good file stays for another time. The rename above has
    // freed the name, which this call needs: without an overwrite option, copy_file fails on an
    // existing target.
    if (haveLastGood && fs::copy_file(lastGood, file, ec))
    {
        restored = LoadMapping(path, false);
        if (!restored)
        {
            // Without this, the next start would find the copy that does not load and take it for
            // the current mapping.
            fs::remove(file, ec);
            outputManager->DestroyAllGroups();
            outputManager->RegenerateGPULayout(true);
        }
    }
    if (!restored)
    {
        // The groups were made again: as on a first start, each display but the interface's shows
        // the new mapping and gets its default surface.
        defaultSurfaceCreated_.clear();
        ActivateAllOutputGroupsExceptGUIOne();
    }
    QString now;
    if (restored)
        now = QString("Tessaplanar opens its last good copy %1, the mapping as last saved (%2), now in %3.")
                  .arg(QString::fromStdString(lastGood),
                       QFileInfo(QString::fromStdString(lastGood))
                           .lastModified()
                           .toString("yyyy-MM-dd hh:mm:ss"),
                       QString::fromStdString(file));
    else if (haveLastGood)
        now = QString("Its last good copy %1 does not load either: Tessaplanar starts with a new mapping.")
                  .arg(QString::fromStdString(lastGood));
    else
        now = QString("There is no last good copy %1: Tessaplanar starts with a new mapping.")
                  .arg(QString::fromStdString(lastGood));
    const QString text =
        QString("The mapping %1 could not be loaded (the log says why). It was moved to %2. %3")
            .arg(QString::fromStdString(file), QString::fromStdString(aside), now);
    TQLog::UserLog(__FILE__, __LINE__, L"%ls", text.toStdWString().c_str());
    // The box does not block, so the start goes on behind it, and it deletes itself on closing, so
    // no pointer has to be kept.
    auto* box =
        new QMessageBox(QMessageBox::Warning, "Mapping not loaded", text, QMessageBox::Ok, mainWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    return restored;
}

// Takes the parts down so that users go before what they use. The null checks let it follow a
// start that stopped at any step, and destroyed_ makes a repeated call do nothing.
void TQApplication::Destroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    // The callbacks into this object go first, so that no part ending below can call into a
    // program that is half gone.
    if (ipcManager)
        UnregisterCallback(ipcManager->notifier);
    if (outputManager)
        UnregisterCallback(outputManager->gpuLayoutNotifier);
    if (applicationTimer)
    {
        applicationTimer->stop();
        // The timer is a child of this object; deleting it here also removes it from the list of
        // children, so Qt does not delete it again.
        delete applicationTimer;
        applicationTimer = nullptr;
    }
    // Was given the window, the output manager and the adapter, so it goes before all three.
    delete monitorIdentifierController;
    monitorIdentifierController = nullptr;
    destroyAndDelete(engineAdapterMessageGlue);
    if (engineAdapter && mainWindow)
        mainWindow->UnregisterCallback(engineAdapter->engineNotifier);
    // The link must let go of the adapter before the adapter is deleted.
    if (ipcManager)
        ipcManager->UnregisterEngineAdapter();
    if (engineAdapter)
    {
        engineAdapter->Stop();
        delete engineAdapter;
        engineAdapter = nullptr;
    }
    delete mainWindow;
    mainWindow = nullptr;
    // The pools outlive the window, which was given pointers to them in startMainWindow.
    destroyAndDelete(inputSourcePool);
    destroyAndDelete(maskSourcePool);
    if (ipcManager)
        ipcManager->UnregisterOutputManager();
    delete outputManager;
    outputManager = nullptr;
    destroyAndDelete(gpuService);
    displayService_.reset();
    if (preferences)
    {
        preferences->Destroy();
        delete preferences;
        preferences = nullptr;
    }
    // Goes after the input source pool, which was given the link by reference.
    delete ipcManager;
    ipcManager = nullptr;
    // Kept until now so that the parts above can still log while they end, and removed before the
    // file is closed so that no later message is written to a closed file.
    TQLog::SetSink({});
    if (gLogFile)
    {
        std::fclose(gLogFile);
        gLogFile = nullptr;
    }
}

void TQApplication::applicationTimerTrigger()
{
    if (engineAdapter)
        engineAdapter->Trigger();
    if (inputSourcePool)
        inputSourcePool->Trigger();
    if (ipcManager)
        ipcManager->Trigger();
    if (monitorIdentifierController)
        monitorIdentifierController->Trigger();
    if (outputManager)
        outputManager->Trigger();
    // A second placing of the fullscreen windows after a display change: screenCountChanged sets
    // the count to 0, and 25 ticks of 35 ms later, about 0.9 seconds, this fires. The count then
    // runs past 25, so it happens once per change, and another change within that time starts the
    // wait again.
    if (++ticksSinceDisplayChange == 25 && engineAdapter)
        engineAdapter->RepositionFullscreenWindows();
}

bool TQApplication::WorkAreaChangeOnlyRepositions(bool engineRunning, const QDateTime& lastLaunch,
                                                  const QDateTime& now)
{
    // With the engine running, a launch 400 ms ago gives true and one 1000 ms ago gives false. No
    // recorded launch counts as recent, and the absolute value covers a clock that was set back a
    // little.
    return engineRunning && (lastLaunch.isNull() || std::abs(lastLaunch.msecsTo(now)) < 1000);
}

void TQApplication::workAreaResized(int)
{
    if (WorkAreaChangeOnlyRepositions(engineAdapter &&
                                          engineAdapter->GetState() == TQ::EngineAdapter::State_Running,
                                      lastEngineLaunchTime, QDateTime::currentDateTime()))
    {
        // The pointer needs no test here: the condition above can hold only when the adapter
        // exists.
        engineAdapter->RepositionFullscreenWindows();
        return;
    }
    // The argument is not read there, so 0 stands for no particular count.
    screenCountChanged(0);
}

void TQApplication::screenCountChanged(int)
{
    if (outputManager)
        outputManager->DisplayHasReconfigured();
    if (engineAdapter)
        engineAdapter->RepositionFullscreenWindows();
    ticksSinceDisplayChange = 0;
}

void TQApplication::gpuLayoutRegenerated(TQ::Observable&, TQ::ObservableData* data)
{
    // Data of another kind casts to null and is ignored.
    auto* d = dynamic_cast<TQ::TQOutputManager::GPULayoutNotifier::Data*>(data);
    if (!engineAdapter || !d)
        return;
    // The engine stops in phase 0 and is launched again in phase 1. The mode is read before Stop,
    // so an engine that was fullscreen comes back fullscreen.
    if (d->phase == 0)
    {
        savedEngineMode = engineAdapter->GetMode();
        engineAdapter->Stop();
    }
    else if (d->phase == 1)
    {
        LaunchEngine(savedEngineMode);
        // The new layout may have brought new groups. Groups that already had their default
        // surface are in defaultSurfaceCreated_ and are passed over.
        CreateDefaultFullscreenSurfaces();
    }
}

void TQApplication::ipcManagementUpdate(TQ::Observable&, TQ::ObservableData* data)
{
    auto* d = dynamic_cast<TQ::IPCManager::IPCManagerNotifier::Data*>(data);
    if (!ipcManager || !d)
        return;
    // Whatever is not a client update is taken as news of the connection, which concerns only the
    // source pool.
    if (!d->isClientUpdate)
    {
        if (inputSourcePool)
            inputSourcePool->ipcManagementUpdate(ipcManager->GetConnectionInfo());
        return;
    }
    // A type 0 update from a client that is not fullscreen fails both tests and changes nothing.
    if (d->clientUpdate.type == 0 && ipcManager->IsClientFullScreen())
        LaunchEngine(TQ::EENGINEADAPTERMODE_FULLSCREEN);
    else if (d->clientUpdate.type == 1 && outputManager)
        outputManager->SetForceToBlack(d->clientUpdate.value != 0);
}

bool TQApplication::readDisplays(boost::intrusive_ptr<TQ::GPU::GPULayout>& layout) const
{
    // True takes three things: a service, a result that is not negative and a layout that is
    // really there. Callers that drop the result test the layout pointer instead.
    return gpuService && gpuService->CreateGPULayout(layout) >= 0 && layout;
}

// The engine's display settings: every display and editor view of the document, by identifier.
boost::intrusive_ptr<TQ::GPU::DisplaySettings> TQApplication::engineSettings() const
{
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings(
        new TQ::GPU::DisplaySettings(TQ::GPU::SZELGPUAPI_OPENGL));
    // Null outputs, and those for which ToEngineOutput gives nothing, are left out, so a position
    // in this list need not match the same position in the document's list.
    if (outputManager && outputManager->GetDisplaySettings())
        for (const auto& o : outputManager->GetDisplaySettings()->outputs)
            if (o)
                if (auto e = TQ::EngineAdapterMessageGlue::ToEngineOutput(*o))
                    settings->outputs.push_back(e);
    return settings;
}

int TQApplication::LaunchEngine(TQ::EENGINEADAPTERMODE mode)
{
    // 0 is the code for success and is also returned when there is nothing to launch yet.
    if (!engineAdapter || !outputManager)
        return 0;
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout;
    readDisplays(layout);
    boost::intrusive_ptr<TQ::GPU::DisplaySettings> settings = engineSettings();
    // The engine is started even when the layout could not be read, on settings that were not
    // matched to the displays.
    if (layout)
        settings->ResyncWithGPULayout(layout);
    const int result = engineAdapter->Start(layout, settings, mode);
    if (result != 0)
        return result;
    // Recorded on success only. WorkAreaChangeOnlyRepositions measures from here, so a work area
    // change within a second of a launch just repositions the windows.
    lastEngineLaunchTime = QDateTime::currentDateTime();
    return 0;
}

void TQApplication::StopEngine()
{
    if (engineAdapter)
        engineAdapter->Stop();
}

bool TQApplication::NewMapping()
{
    const AutoSaveSuspension suspended(mappingReady_);
    notifier.Notify(TQ::TQApplicationNotifier::Kind_MappingLoading);
    // Has to be matched by the UnBlock call below, so no return may be put between the two.
    if (engineAdapterMessageGlue)
        engineAdapterMessageGlue->BlockSomeModelMessagesWhileLoadAMapping();
    // Emptied before the groups are made again: an id left in the set would keep a new group with
    // that id from getting its default surface.
    defaultSurfaceCreated_.clear();
    outputManager->DestroyAllGroups();
    outputManager->RegenerateGPULayout(true);
    if (engineAdapterMessageGlue)
        engineAdapterMessageGlue->UnBlockSomeModelMessagesWhileLoadAMappingAndSync();
    // Enabling has to come before the surfaces are made, because groups with a disabled display
    // are passed over there.
    ActivateAllOutputGroupsExceptGUIOne();
    CreateDefaultFullscreenSurfaces();
    if (mainWindow)
        mainWindow->SelectFirstOutputGroup();
    return true;
}

void TQApplication::CreateDefaultFullscreenSurfaces()
{
    if (!outputManager || !preferences)
        return;
    std::map<std::string, int> seen;
    // A copy: creating surfaces notifies observers that may touch the group list.
    const auto groups = outputManager->GetOutputGroups();
    for (const auto& [id, group] : groups)
    {
        // The name is counted before the tests below, so its number depends on the group's place
        // among its namesakes and not on which of them are enabled. The count goes up after it is
        // read: the first of a name passes 0, the next 1.
        const std::string name = DefaultSurfaceName(group->GetName(), seen[group->GetName()]++);
        if (!group->GetDisplayInfo().enabled || defaultSurfaceCreated_.count(id))
            continue;
        const int created = outputManager->CreateNewVirtualScreen(id, TQ::EVIRTSCREENTGEOMTYPE_ROTRECTANGLE);
        // No surface could be made, so the loop ends. This group and the rest are not entered in
        // the set, and a later call tries them again.
        if (created == -1)
            break;
        if (TQ::TQVirtualScreenOutput* vs = group->GetVirtualScreenOutput(static_cast<unsigned int>(created)))
        {
            if (auto* rect = dynamic_cast<TQ::TQGeometryRotRectangle*>(vs->GetGeometry()))
            {
                rect->SetAngle(0.0f);
                rect->SetRectangle(::GPU::Rectangle(0.0f, 0.0f, 1.0f, 1.0f));
            }
            vs->SetName(name, true);
            // The sampling side of the pair, when there is one, carries the same name as the
            // output side.
            if (TQ::TQVirtualScreen* partner = vs->GetSamplingVirtualScreen())
                partner->SetName(name, true);
            vs->Reconstruct(true);
        }
        // Remembered by group, so that a default surface the user has deleted does not come back
        // at the next display change. The set starts afresh with a new or loaded mapping.
        defaultSurfaceCreated_.insert(id);
    }
}

void TQApplication::ReloadMasks()
{
    if (!outputManager || !maskSourcePool)
        return;
    // Two passes are needed: each surface lets go of its mask before the pool drops its sources,
    // or surfaces would still point at removed ones. Only then are the images loaded again.
    for (const auto& [gid, group] : outputManager->GetOutputGroups())
        for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
            vs->MaskUnload(false);
    maskSourcePool->RemoveAllSources();
    for (const auto& [gid, group] : outputManager->GetOutputGroups())
        for (const auto& [id, vs] : group->GetVirtualScreenOutputs())
        {
            // Relies on the surface keeping its mask path through the unload above.
            const std::wstring path = vs->GetMaskSourcePath().GetPath();
            if (path.empty())
                continue;
            if (TQ::TQSource* source = maskSourcePool->LoadSourceImage(path))
                vs->SetMaskSource(source);
        }
}

void TQApplication::ReloadMasksOfSelectedVirtualScreens()
{
    if (!mainWindow || !mainWindow->GetSelectionController() || !outputManager || !maskSourcePool)
        return;
    for (const auto& [id, item] : mainWindow->GetSelectionController()->GetSelectedVirtualScreenOutputsInfo())
    {
        TQ::TQOutputGroup* group = outputManager->GetOutputGroup(item.parentID);
        // The selected item may carry the surface itself; if it does not, the surface is looked up
        // by its group and item number.
        auto* vs = dynamic_cast<TQ::TQVirtualScreenOutput*>(item.virtualScreen);
        if (!vs && group)
            vs = group->GetVirtualScreenOutput(item.itemID);
        if (!vs)
            continue;
        const std::wstring path = vs->GetMaskSourcePath().GetPath();
        // An empty path or an image that does not load gives null, which is set all the same and
        // clears the mask. The pool is not emptied here, since surfaces outside the selection may
        // use its sources.
        TQ::TQSource* source = path.empty() ? nullptr : maskSourcePool->LoadSourceImage(path);
        vs->SetMaskSource(source);
    }
}

void TQApplication::ActivateAllOutputGroupsExceptGUIOne()
{
    if (!mainWindow || !outputManager || !preferences)
        return;
    const QRect g = mainWindow->geometry();
    // The centre of the window decides which display it is on: left 100 and right 900 give 500.
    const int cx = (g.left() + g.right()) / 2, cy = (g.top() + g.bottom()) / 2;
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout;
    readDisplays(layout);
    // Each X screen has its own coordinates from 0,0: only the displays of the window's screen
    // (the one the display name gives, ":0.1" the second) can hold it.
    int guiScreen = 0;
    // In ":0.1" the colon is at 0 and the dot at 2, which gives screen 1; ":0" has no dot and
    // stays at screen 0. The dot must follow the colon, or the one in a host name such as "a.b:0"
    // would be taken for it.
    const QByteArray name = qgetenv("DISPLAY");
    const int colon = name.lastIndexOf(':'), dot = name.lastIndexOf('.');
    if (colon >= 0 && dot > colon)
        guiScreen = name.mid(dot + 1).toInt();
    // A copy, since SetEnable in the loop may set off observers that change the list.
    const auto groups = outputManager->GetOutputGroups();
    for (const auto& [id, group] : groups)
    {
        bool onGui = false;
        for (const auto& [oid, output] : group->GetOutputs())
        {
            const auto& ref = output->GetDisplaySettingsOutput();
            // Without a layout no display can be matched to the window, so each group ends up
            // enabled.
            if (!ref || !layout)
                continue;
            for (const auto& adapter : layout->adapters)
                for (const auto& o : adapter->outputs)
                    if (o->uniqueIdentifier && o->uniqueIdentifier->SaveToString() == ref->uniqueIdentifier &&
                        o->screen == guiScreen &&
                        DisplayHoldsCentre(QRect(o->left, o->top, o->width, o->height), QPoint(cx, cy)))
                        onGui = true;
        }
        // One output that holds the window is enough to switch its whole group off.
        group->SetEnable(!onGui, true);
    }
}

bool TQApplication::IsSurfaceCountOverLimit(const TQ::TQOutputManager& manager)
{
    unsigned int count = 0;
    for (const auto& [id, group] : manager.GetOutputGroups())
        count += group->GetNonRemovedVirtualScreenOutputCount();
    return count > kMaxSurfaces;
}

bool TQApplication::IsMaxNbOfVirtualScreensReached()
{
    if (!outputManager || !IsSurfaceCountOverLimit(*outputManager))
        return false;
    QMessageBox::warning(mainWindow, "Maximum Reached!",
                         "You have reached the maximum number\nof surfaces you can create!");
    return true;
}

void TQApplication::SetDebugHUD(bool on)
{
    if (!engineAdapter)
        return;
    // The overlay is set up when the engine starts.
    engineAdapter->debugTools = on;
    engineAdapter->Restart();
}

bool TQApplication::IsDebugHUDEnabled() const
{
    return engineAdapter && engineAdapter->debugTools;
}

void TQApplication::RepositionMainWindowToWhereMouseCursorIs()
{
    if (!outputManager || !mainWindow || !outputManager->GetDisplaySettings())
        return;
    const QPoint cursor = QCursor::pos();
    // The frame includes the title bar and borders and the client area does not; the difference
    // between their corners is the offset passed on below.
    const QRect frame = mainWindow->frameGeometry(), client = mainWindow->geometry();
    boost::intrusive_ptr<TQ::GPU::GPULayout> layout;
    if (!readDisplays(layout))
        return;
    // Stays false unless the cursor is on a display that the document has disabled, so the window
    // is not moved onto a display in use for output.
    bool allowed = false;
    int left = 0, top = 0, width = 0, height = 0;
    for (const auto& ref : outputManager->GetDisplaySettings()->outputs)
        for (const auto& adapter : layout->adapters)
            for (const auto& o : adapter->outputs)
                if (ref && o->uniqueIdentifier &&
                    o->uniqueIdentifier->SaveToString() == ref->uniqueIdentifier &&
                    DisplayHoldsCursor(QRect(o->left, o->top, o->width, o->height), cursor))
                {
                    left = o->left, top = o->top, width = o->width, height = o->height;
                    allowed = allowed || !ref->enabled;
                }
    if (!allowed)
        return;
    const QPoint at =
        RelocatedClientPosition(QRect(left, top, width, height), cursor,
                                QPoint(client.left() - frame.left(), client.top() - frame.top()));
    // setGeometry places the client area and not the frame, which is why the position includes the
    // frame's offset. The size stays as it was.
    mainWindow->setGeometry(at.x(), at.y(), client.width(), client.height());
}

// Both edges count, so a centre on the border between neighbours belongs to both: displays from 0
// to 1920 and from 1920 to 3840 each hold x 1920.
bool TQApplication::DisplayHoldsCentre(const QRect& d, const QPoint& c)
{
    return d.x() <= c.x() && c.x() <= d.x() + d.width() && d.y() <= c.y() && c.y() <= d.y() + d.height();
}

// The far edges do not count, so of two neighbours just one holds a cursor on their border: x 1920
// belongs to the display that starts there.
bool TQApplication::DisplayHoldsCursor(const QRect& d, const QPoint& c)
{
    return d.x() <= c.x() && c.x() < d.x() + d.width() && d.y() <= c.y() && c.y() < d.y() + d.height();
}

// Puts the frame's corner at the cursor unless 100 pixels or fewer remain to the far edge; that
// axis then starts at the display's own edge. On a display at x 1920, 1920 wide, with a frame
// offset of 4, a cursor at 2500 gives 2504, while one at 3790 is 1870 in, past the limit of 1820,
// and gives 1924.
QPoint TQApplication::RelocatedClientPosition(const QRect& d, const QPoint& cursor, const QPoint& frameOffset)
{
    const int dx = cursor.x() - d.x(), dy = cursor.y() - d.y();
    return QPoint(d.x() + frameOffset.x() + (dx < d.width() - 100 ? dx : 0),
                  d.y() + frameOffset.y() + (dy < d.height() - 100 ? dy : 0));
}

bool TQApplication::GetMorvaneResourcesPath(std::wstring& folder)
{
    folder = TQ::Path(L"morvaneResources:").GetPath();
    // openWorkingFolder appends "/Tessaplanar/", so trailing slashes go. The size test keeps a
    // lone "/" whole.
    while (folder.size() > 1 && folder.back() == L'/')
        folder.pop_back();
    std::error_code ec;
    if (!fs::exists(narrow(folder), ec) && !fs::create_directories(narrow(folder), ec))
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Could not create preferences path");
    return true;
}

bool TQApplication::ReadHalcyondeckLibraryPath(std::wstring& folder)
{
    const std::string path =
        narrow(TQ::Path(L"halcyondeckPref:Zentil Halcyondeck_preferences.xml").GetPath());
    std::string text, error;
    if (!TQ::TQFiles::ReadRegularFile(path, 1u << 20, text, error))
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"error : cannot open Zentil Halcyondeck preferences");
    tinyxml2::XMLDocument doc;
    if (!TQ::TQFiles::ParseDocument(doc, text, error))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Error : Could not load halcyondeck preference file");
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("RUD_Preferences");
    if (!root)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"could not find master node");
        return false;
    }
    // Only the first child element is looked at. The folder stays as the caller passed it unless
    // that element carries a value that is not empty, so the result tells whether the folder holds
    // anything, not whether this call set it.
    if (const tinyxml2::XMLElement* first = root->FirstChildElement())
        if (const char* value = first->Attribute("LIBRARYROOTFOLDER"))
            if (*value)
                folder = wide(value);
    return !folder.empty();
}

// Gathers the current pointers for one load or save. The store is a temporary in both callers, so
// it does not outlive the parts it borrows.
TQMappingStore TQApplication::makeStore()
{
    TQMappingStore::Parts parts;
    parts.manager = outputManager;
    parts.sources = inputSourcePool;
    parts.ipc = ipcManager;
    parts.glue = engineAdapterMessageGlue;
    parts.notifier = &notifier;
    parts.reloadMasks = [this] { ReloadMasks(); };
    // Null until openWorkingFolder has made the prompts.
    parts.prompts = prompts_.get();
    parts.version = ApplicationInfo::versionString_;
    return TQMappingStore(parts);
}

bool TQApplication::SaveMapping(TQ::Path& file)
{
    return makeStore().Save(narrow(file.GetPath()));
}

bool TQApplication::SaveMapping(const std::wstring& file)
{
    // The other overload takes its path by non-const reference, so it needs a named object.
    TQ::Path path(file);
    return SaveMapping(path);
}

bool TQApplication::LoadMapping(TQ::Path& file, bool interactive)
{
    if (!outputManager)
        return false;
    // Puts the earlier value back on the way out. During the start that value is still false, so a
    // load there does not declare the document ready too early.
    const AutoSaveSuspension suspended(mappingReady_);
    const bool loaded =
        makeStore().Load(narrow(file.GetPath()), interactive, narrow(GetCurrentMappingPath()));
    // A failed load leaves the set as it was; loadAtStart clears it itself before it starts a new
    // mapping.
    if (loaded)
    {
        // Groups read from a file get no default surface.
        defaultSurfaceCreated_.clear();
        // A group without a name is not entered, so it can still get a default surface later.
        for (const auto& [id, group] : outputManager->GetOutputGroups())
            if (!group->GetName().empty())
                defaultSurfaceCreated_.insert(id);
    }
    return loaded;
}

bool TQApplication::LoadMapping(const std::wstring& file, bool interactive)
{
    TQ::Path path(file);
    return LoadMapping(path, interactive);
}
