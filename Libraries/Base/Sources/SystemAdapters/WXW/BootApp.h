#pragma once

#include <string>
#include <vector>

#include "SystemAdapters/WXW/AbstractBootApp.h"

class ApplicationBase;

// The program's toolkit application object: boots the platform, installs and starts the
// application, and at the end of the run closes it, frees the singletons and releases the platform
// services in order (restarting the program when the application asked for it).
class BootApp : public AbstractBootApp
{
public:
    bool OnInit() override;
    int OnExit() override;
    void MacOpenFile(const wxString& path);
    void MacNewFile();

    // Program entry: toolkit assertions off, toolkit log level informational, then the toolkit's
    // main loop with BootApp.
    static int Main(int argc, char** argv);

    // Blocks of a megabyte or more (pictures, frames, sound buffers) are always mapped and given
    // back to the system when freed. The C library's default raises that threshold to the largest
    // block freed so far, after which the pictures of a long run are carved from its heaps and the
    // resident size climbs with every change of picture sizes; so does a free heap top it let
    // grow, which is given back at the call. Left alone when MALLOC_MMAP_THRESHOLD_ is set.
    static void KeepLargeBlocksMapped();

    // GTK's display, as it opens, picks the visuals its own GL contexts would draw with, which
    // loads and queries the GL driver (a tenth of a second with a software driver, on the way to
    // the first window). The program's GL windows choose their visuals themselves, so GTK's GL is
    // turned off (GDK_GL=disable) until the toolkit has started, unless GDK_GL is set already;
    // RestoreToolkitGL then takes the variable away again, so that the programs started from here
    // get the environment as it was.
    static void LeaveToolkitGLOff();
    static void RestoreToolkitGL();

    // The end of the run after the application is closed: singletons freed most recent first, then
    // the platform services released in their fixed order. Nothing is logged after Trace goes.
    static void ReleaseSingletonsAndServices();

    // Starts program as a process of its own with the argument vector unchanged (arguments[0]
    // first), each text one argument, without a shell. False when nothing was started.
    static bool Restart(const std::string& program, const std::vector<std::wstring>& arguments);
    // The running executable's file, for starting the program again.
    static std::string RunningProgram();

private:
    ApplicationBase* application_ = nullptr;
};
