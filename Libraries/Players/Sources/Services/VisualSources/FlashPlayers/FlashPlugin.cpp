/*
 * Loads the plug-in module and exchanges function tables with it: the host's goes in through
 * NP_Initialize, and the plug-in's comes back in pluginFuncs. initPlugInIfNeeded() goes through
 * the possible places and hands each candidate to initPlugin(), which opens the library, asks for
 * its entry points and keeps it only when isLoaded() finds the table complete. unload() clears the
 * module and its table together, so the two never disagree.
 */
#include "Services/VisualSources/FlashPlayers/FlashPlugin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "Services/VisualSources/FlashPlayers/HostFunctions.h"
#include "System/StringService.h"

namespace MozillaHost
{
FlashPlugin gFlashPlugin;

namespace
{
bool readable(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}
} // namespace

bool FlashPlugin::initPlugInIfNeeded()
{
    if (isLoaded())
        return true;
    // A plug-in named by MRV_FLASH_PLUGIN comes first, then a copy in the program's resources,
    // then the system's.
    if (const char* named = std::getenv("MRV_FLASH_PLUGIN"); named && *named && readable(named))
        initPlugin(named);
    if (isLoaded())
        return true;
    std::wstring resources = Path(L"res:").GetPath();
    if (!resources.empty() && resources.back() != L'/')
        resources += L'/';
    const std::string bundled = StringService::Convert(resources + L"plugins/libflashplayer.so");
    if (readable(bundled))
        initPlugin(bundled.c_str());
    // Tried without readable(), so when no plug-in is found the log still gets the loader's
    // message.
    if (!isLoaded())
        initPlugin("/usr/lib/mozilla/plugins/libflashplayer.so");
    return isLoaded();
}

bool FlashPlugin::isLoaded() const
{
    const NPPluginFuncs& f = pluginFuncs;
    return module && f.newp && f.destroy && f.setwindow && f.newstream && f.destroystream && f.asfile &&
           f.writeready && f.write && f.event && f.urlnotify && f.getvalue;
}

bool FlashPlugin::initPlugin(const char* path)
{
    // Only one module is held at a time; an earlier one is shut down and closed before its table
    // is reused.
    unload();
    std::memset(&pluginFuncs, 0, sizeof(pluginFuncs));
    // Tells the plug-in how large a table it may fill. The zeroing before it makes an entry the
    // plug-in leaves out show up as null in isLoaded().
    pluginFuncs.size = sizeof(pluginFuncs);
    if (!openPlugin(path))
        return false;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Initializing Flash Plugin from file %ls",
                   StringService::Convert(std::string(path)).c_str());
    loadFunctions();
    if (!isLoaded())
    {
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Flash plugin %ls lacks functions a movie needs",
                       StringService::Convert(std::string(path)).c_str());
        unload();
        return false;
    }
    return true;
}

bool FlashPlugin::openPlugin(const char* path)
{
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // plug-in's symbols out of the lookup for other libraries.
    module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!module)
    {
        const char* error = dlerror();
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not load the Flash plugin: %ls",
                       StringService::Convert(std::string(error ? error : path)).c_str());
    }
    return module != nullptr;
}

void* FlashPlugin::findSymbolInLib(const char* name) const
{
    return module ? dlsym(module, name) : nullptr;
}

void FlashPlugin::loadFunctions()
{
    // The host's table must be filled before NP_Initialize receives it.
    initTable(&netscapeFuncs);
    getEntryPoints = reinterpret_cast<NP_GetEntryPointsFunc>(findSymbolInLib("NP_GetEntryPoints"));
    NPError entryError = NPERR_NO_ERROR;
    if (getEntryPoints)
        entryError = getEntryPoints(&pluginFuncs);
    shutdown = reinterpret_cast<NP_ShutdownFunc>(findSymbolInLib("NP_Shutdown"));
    initialize = reinterpret_cast<NP_InitializeFunc>(findSymbolInLib("NP_Initialize"));
    // A Linux plug-in fills its table in NP_Initialize; one that also exports NP_GetEntryPoints may
    // refuse it before it is initialised, and is asked again.
    if (initialize)
        initialize(&netscapeFuncs, &pluginFuncs);
    if (getEntryPoints && entryError != NPERR_NO_ERROR)
        getEntryPoints(&pluginFuncs);
}

void FlashPlugin::shutDown()
{
    if (module && shutdown)
        shutdown();
}

void FlashPlugin::unload()
{
    if (!module)
        return;
    // The shutdown entry is code inside the module, so it has to run before dlclose(); afterwards
    // every pointer into the module is cleared.
    shutDown();
    dlclose(module);
    module = nullptr;
    getEntryPoints = nullptr;
    initialize = nullptr;
    shutdown = nullptr;
    std::memset(&pluginFuncs, 0, sizeof(pluginFuncs));
}
} // namespace MozillaHost
