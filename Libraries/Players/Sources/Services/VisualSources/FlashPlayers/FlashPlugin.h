#pragma once

#include "Services/VisualSources/FlashPlayers/PluginInterface.h"

namespace MozillaHost
{
// The movie plug-in module, loaded once per process with dlopen from the first place it is found:
// the file MRV_FLASH_PLUGIN names, the resource folder's "plugins/libflashplayer.so", then the
// system's "/usr/lib/mozilla/plugins/libflashplayer.so". Once loaded it stays loaded; a failed search is
// repeated at the next instance.
//
// Thread: the Flash thread (every instance is made there).
class FlashPlugin
{
public:
    bool initPlugInIfNeeded();
    // A module is open and its table has every function an instance needs.
    bool isLoaded() const;
    // Loads the module at `path` (a narrow path) and gets its entry points; the module stays open
    // only when it gives a complete table.
    bool initPlugin(const char* path);
    // Calls the module's shutdown entry when there is one.
    void shutDown();
    // Shuts the module down and closes it; for tests that load another.
    void unload();

    const NPPluginFuncs& GetPluginFuncs() const { return pluginFuncs; }

private:
    bool openPlugin(const char* path);
    void* findSymbolInLib(const char* name) const;
    void loadFunctions();

    void* module = nullptr; // dlopen handle
    NPPluginFuncs pluginFuncs{};
    NPNetscapeFuncs netscapeFuncs{};
    NP_GetEntryPointsFunc getEntryPoints = nullptr;
    NP_InitializeFunc initialize = nullptr;
    NP_ShutdownFunc shutdown = nullptr;
};

extern FlashPlugin gFlashPlugin;

// Fills the host's table with the Host_NPN_ functions.
void initTable(NPNetscapeFuncs* table);
} // namespace MozillaHost
