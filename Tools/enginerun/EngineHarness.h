#pragma once

#include <memory>
#include <string>

#include "Midi/VirtualMidi.h"

class DisplayerService;
class RenderLayerManager;
class RenderLayerManagerService;
class RenderLayerPreferences;
class wxInitializer;

// What the engine tools set up around the engine thread, in the program's order and through the
// program's own start-up steps: the platform's services and folders (OSXSystem), the model host
// with the program's libraries (ModelLibrariesHost) and the layer dispatcher, the movie and picture
// loaders, the GPU service offscreen with the GPU level measured on the main thread, the effects
// (built in, described, compositions) and transitions, one render layer over the whole output, and
// a virtual MIDI source the tool plays into. Messages go to the terminal. Main thread.
class EngineHarness
{
public:
    EngineHarness();
    ~EngineHarness();

    // Takes the displayers; false (with a line on stderr) when the GPU service does not start.
    // Starts a console toolkit unless the tool started its own.
    bool Boot(int width, int height, const std::string& midiSourceName, DisplayerService* displayers);
    PlatformMidi::UniqueId GetMidiSource() const { return midiSource_; }
    // After EngineAdapter::Stop: waits until the toolkit's engine thread is really gone, then frees
    // the engine's own layer copies before the model they copied.
    void WaitForEngineThread();
    // Frees what Boot made, sources before the services that opened them.
    void Shutdown();

private:
    std::unique_ptr<wxInitializer> toolkit_;
    std::unique_ptr<RenderLayerPreferences> layerPreferences_;
    std::unique_ptr<RenderLayerManager> manager_;
    std::unique_ptr<RenderLayerManagerService> table_;
    PlatformMidi::UniqueId midiSource_{};
};

std::wstring Wide(const std::string& text);
std::string Folder(const char* variable, const char* fallback);
double Now();
