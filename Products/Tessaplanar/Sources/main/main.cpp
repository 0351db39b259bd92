/*
 * Answers --help and --version on the console; otherwise it builds the application object, runs
 * the Qt event loop if Init succeeds, and returns the loop's code. The two options are looked up
 * before that object exists, and --help is tested first, so it wins when both are given.
 */
#include "Application/ApplicationInfo.h"
#include "Application/TQApplication.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const kUsage = "Usage: Tessaplanar [-forcecrash]\n"
                           "The projection-mapping companion of Morvane.\n"
                           "\n"
                           "  -forcecrash   stop through the crash reporter (to try it)\n"
                           "  --help        print this and exit\n"
                           "  --version     print the version and exit\n"
                           "\n"
                           "Settings: ~/.config/Zentil/TessaplanarMRV.ini; log and crash reports:\n"
                           "~/.local/state/Zentil/Tessaplanar (crash reports in its crashes folder);\n"
                           "the mapping: ~/.local/share/Zentil/Morvane/Tessaplanar/Mapping.xml.\n";

// Starts at index 1 to pass over the program's name, and wants an exact, case-sensitive match.
bool Asked(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    // Answered before the toolkit starts: no display, no shared memory, no file of the user's.
    if (Asked(argc, argv, "--help"))
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (Asked(argc, argv, "--version"))
    {
        ApplicationInfo::Init();
        std::printf("%s %s (revision %s, %s)\n", ApplicationInfo::applicationName_.c_str(),
                    ApplicationInfo::versionString_.c_str(), ApplicationInfo::sourceRevision_.c_str(),
                    ApplicationInfo::buildDate_.c_str());
        return 0;
    }
    // Other options, -forcecrash among them, are not matched here; they travel on in argv.
    auto* application = new TQApplication(argc, argv);
    // Stays -1 when Init fails; Destroy and the delete run on both paths.
    int result = -1;
    if (application->Init())
        result = QApplication::exec();
    application->Destroy();
    delete application;
    return result;
}
