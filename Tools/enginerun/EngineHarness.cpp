/*
 * Builds the surroundings of the engine thread inside one process and takes them down again in
 * stages. Boot works from the platform upwards: toolkit, services, GPU, effects, preferences,
 * render layers and then MIDI, each step leaning on singletons the earlier ones put in place. Most
 * of that state is process-wide; the harness itself owns only the toolkit, the render layer
 * objects and the MIDI source id. Teardown runs WaitForEngineThread first and Shutdown second,
 * because the graph holds a plain pointer to the manager that Shutdown frees.
 */
#include "EngineHarness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "Application/DisplayerService.h"
#include "Application/EngineAdapter.h"
#include "Application/LayerDispatcher.h"
#include "Model/Persistency/XmlText.h"
#include "Application/StackLayerDispatcher.h"
#include "Controllers/MultiMIDIInputAdapter.h"
#include "Files/UserHome.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Framework/ZelResourcesService.h"
#include "GL/GLContext.h"
#include "GPU/GPUResourceService.h"
#include "GPUService/GPULevelService.h"
#include "GPUService/Renderer.h"
#include "GPUService/Service.h"
#include "Graph/RUDGraph.h"
#include "Model/LayerList.h"
#include "Model/MasterControl.h"
#include "Model/ModelLibrariesHost.h"
#include "Model/Preferences.h"
#include "Model/Project.h"
#include "Model/RenderLayers/RenderLayerManager.h"
#include "Model/RenderLayers/RenderLayerManagerService.h"
#include "Model/VisualLibrary.h"
#include "Services/OSXMidiService.h"
#include "Services/OscService.h"
#include "Services/VisualSources/MemoryManagedSourceService.h"
#include "System/SysFileSystem.h"
#include "Startup/EngineRegistries.h"
#include "System/DatagramSocketService.h"
#include "System/DisplayProperties.h"
#include "SystemAdapters/OSX/OSXSystem.h"
#include "SystemAdapters/OSX/OSXUserFolders.h"
#include "SystemAdapters/OSX/StderrTrace.h"

namespace
{
// Keeps no state: project and dispatcher are looked up on each call, so Boot can install the host
// before the dispatcher. With no dispatcher installed, KillLayer does nothing.
class ToolHost : public ModelLibrariesHost
{
public:
    int GetMode() override { return Project::Instance()->GetDataMode(); }
    void KillLayer(Layer& layer) override
    {
        if (LayerDispatcher* dispatcher = LayerDispatcher::Instance())
            dispatcher->KillLayer(layer);
    }
};
} // namespace

std::wstring Wide(const std::string& text)
{
    return XmlText::FromUtf8(text);
}

// An empty variable counts as unset. The fallback is appended to the home folder as is, so it must
// bring its own leading slash: "/home/x" and "/.local/share" give "/home/x/.local/share".
std::string Folder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    return value && *value ? value : UserHome::Find() + fallback;
}

// Seconds on the monotonic clock, which wall-clock changes don't move. The starting point is
// arbitrary, so only differences between two calls mean anything.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

EngineHarness::EngineHarness() = default;
// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them. Members go in reverse order of declaration, so the toolkit goes last.
EngineHarness::~EngineHarness() = default;

bool EngineHarness::Boot(int width, int height, const std::string& midiSourceName,
                         DisplayerService* displayers)
{
    // A tool with windows has started its toolkit already.
    if (!wxTheApp)
    {
        // The app object must be set before wxInitializer runs, or the toolkit would make one of
        // its own choosing. toolkit_ stays null when the tool brought its own app, which then
        // outlives the harness's say.
        wxApp::SetInstance(new wxAppConsole);
        toolkit_ = std::make_unique<wxInitializer>();
    }
    // The program's own platform start-up: its services, the program folder's aliases ("res",
    // "bin", "shaders" ...) and its preference folders.
    OSXSystem::Boot();
    // A tool tells its terminal, not message boxes.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    Trace::Install(new StderrTrace());
    if (System* system = System::Instance())
        system->InitPrefPath(L"/Morvane");
    // Where the composition helpers write what they report, as in the program.
    const std::wstring logFolder = OSXUserFolders::StateHome() + L"/Zentil/Morvane";
    Path::SetAlias(L"log", logFolder.c_str());
    if (SysFileSystem* files = SysFileSystem::Instance())
        files->CreateDirRecursive(logFolder.c_str());
    ZelResourcesService::Boot();
    ModelHost::Install(new ToolHost());
    LayerDispatcher::Install(new StackLayerDispatcher());
    DisplayerService::Install(displayers);

    EngineRegistries::InstallAliases();
    EngineRegistries::BootSources();
    T_Installable<MemoryManagedSourceService>::Install(new MemoryManagedSourceService(50, 4000, 100));

    PlatformGL::SetBackend(PlatformGL::Backend::Surfaceless);
    bool a = false, b = false, c = false;
    if (GPU::Service::Boot(a, b, c) != 0)
    {
        std::fprintf(stderr, "the GPU service did not start\n");
        return false;
    }
    {
        // A throwaway renderer, needed just for its capabilities. The braces destroy it before the
        // context is cleared below; if none could be made, classification is skipped and Boot
        // carries on.
        DisplayProperties probe;
        probe.width = 16;
        probe.height = 16;
        std::unique_ptr<GPU::Renderer> renderer(GPU::Service::Instance()->CreateRenderer(
            probe, GPU::Vector2DI(16, 16), GPU::RendererParameters()));
        if (renderer)
            GPULevelService::Instance()->Classify(renderer->GetGPUCapabilities());
    }
    // A GL context can be current on one thread at a time, so the main thread lets go of its own
    // here.
    PlatformGL::GLContext::ClearCurrent();
    GPUResourceService::Instance()->Initialize();
    EngineRegistries::BootEffects();
    EngineRegistries::BootCompositionEffects();
    EngineRegistries::BootTransitions();
    // The master section's variables (brightness, contrast) drive the output's global effect.
    MasterControl::Instance()->Init();

    // Read, change, write back: only the output size differs, and it must be stored before
    // InitEngineFromPreferences reads the preferences.
    PreferenceParams params = Preferences::Instance()->GetParams();
    params.fullScreenWidth = width;
    params.fullScreenHeight = height;
    Preferences::Instance()->SetParams(params);
    // As the program's start-up: the master section's soft-edge span, width and keystone come from
    // the preferences (at creation the span reads 32 screens across and down).
    Preferences::Instance()->InitEngineFromPreferences();

    layerPreferences_ = std::make_unique<FixedRenderLayerPreferences>(GPU::Vector2DI(width, height));
    manager_ = std::make_unique<RenderLayerManager>();
    manager_->Init(nullptr, layerPreferences_.get());
    manager_->ReconstructDefaultRenderZones(false);
    table_ = std::make_unique<RenderLayerManagerService>();
    table_->SetFolders(Wide(Folder("XDG_DATA_HOME", "/.local/share") + "/Zentil/Morvane"));
    table_->Init(manager_.get());
    table_->Update(false);
    // The graph gets a plain pointer while manager_ keeps ownership, so the graph has to be reset
    // before the manager.
    RUDGraph::Instance()->SetRenderLayerManager(manager_.get());

    PlatformMidi::SetDefaultBackend(PlatformMidi::Backend::Virtual);
    midiSource_ = PlatformMidi::VirtualMidi::CreateSource(midiSourceName);
    MidiService::Install(new OSXMidiService);
    MultiMIDIInputAdapter::Instance()->OnPreferencesChanged();
    return true;
}

void EngineHarness::WaitForEngineThread()
{
    EngineAdapter* engine = EngineAdapter::Instance();
    // The toolkit's thread tidies up after its run function; the toolkit must outlive it.
    const long id = engine->GetThreadId();
    // The kernel drops this entry when the thread itself has ended, which is later than the return
    // of its run function. An id of 0 skips the wait; otherwise it polls up to 5000 times, 1 ms
    // apart, so for about five seconds at most plus overhead, and then goes on.
    const std::string task = "/proc/self/task/" + std::to_string(id);
    for (int i = 0; i < 5000 && id != 0 && access(task.c_str(), F_OK) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    T_Singleton<EngineAdapter>::Reset();
    T_Singleton<RUDGraph>::Reset();
}

void EngineHarness::Shutdown()
{
    // Layers are killed first, while the project, the library and the source services still exist.
    for (int i = 0; i < LayerList::kLayerCount; ++i)
        LayerList::Instance()->GetLayer(i).Kill();
    T_Singleton<Project>::Reset();
    T_Singleton<VisualLibrary>::Reset();
    T_Installable<MemoryManagedSourceService>::Uninstall();
    T_Singleton<MultiMIDIInputAdapter>::Reset();
    T_Singleton<OscService>::Reset();
    MidiService::Uninstall();
    DatagramSocketService::Uninstall();
    DisplayerService::Uninstall();
    // The table was initialised with the manager's pointer, so it goes first. layerPreferences_,
    // which the manager points to, stays until the harness is destroyed.
    table_.reset();
    manager_.reset();
    EngineRegistries::Release();
}
