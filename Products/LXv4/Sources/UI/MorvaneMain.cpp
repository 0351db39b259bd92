/*
 * Program entry: answers --help and --version on the spot and otherwise hands the untouched
 * arguments to BootApp::Main, whose result becomes the exit status. The options listed in the
 * usage text apart from these two are not interpreted here.
 */
#include "UI/LXApplication.h"
#include "SystemAdapters/WXW/BootApp.h"

#include <cstdio>
#include <cstring>

#ifndef MRV_VERSION_MAJOR
// Only the major number is tested, so a build has to define all three or none: defining the major
// alone would leave the other two undefined.
#define MRV_VERSION_MAJOR 0
#define MRV_VERSION_MINOR 0
#define MRV_VERSION_PATCH 0
#endif

namespace
{
const char* const kUsage =
    "Usage: Morvane [PROJECT.lx] [-autoplay SECONDS] [-forcelevel LEVEL] [-forcecrash]\n"
    "The real-time video mixer.\n"
    "\n"
    "  PROJECT.lx          the project to open (any argument containing \".lx\")\n"
    "  -autoplay SECONDS   with a project: automatic play; a positive value closes the program\n"
    "                      that many seconds after the project was opened\n"
    "  -forcelevel LEVEL   the GPU level (0 to 4) in place of the one measured at start\n"
    "  -forcecrash         stop through the crash reporter (to try it)\n"
    "  --help              print this and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "Settings: ~/.config/Morvane; log: ~/.local/state/Zentil/Morvane/log.txt;\n"
    "crash reports: ~/.local/state/Zentil/Morvane/crashlogs; user files: ~/.local/share/Zentil/Morvane.\n";

bool Asked(int argc, char** argv, const char* option)
{
    // Starts at 1 because argv[0] is the program's name. The match is exact and case-sensitive, at
    // any position: "x.lx --help" asks for help, "--Help" does not.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    // Answered before anything starts: no display, no socket, no file of the user's.
    if (Asked(argc, argv, "--help"))
    {
        // The usage text ends with its own line break, and fputs adds none. Being tested first,
        // --help wins when both options are given.
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (Asked(argc, argv, "--version"))
    {
        // Two version numbers are printed: the application's own constants, then the build's
        // macros, which read 0.0.0 when the build defines none.
        std::printf("Morvane %d.%d.%d (build %d.%d.%d, revision %s, %s)\n", LXApplication::kVersionMajor,
                    LXApplication::kVersionMinor, LXApplication::kSubVersion, MRV_VERSION_MAJOR,
                    MRV_VERSION_MINOR, MRV_VERSION_PATCH, LXApplication::GetSourceRevision(),
                    LXApplication::GetBuildDate());
        return 0;
    }
    return BootApp::Main(argc, argv);
}
