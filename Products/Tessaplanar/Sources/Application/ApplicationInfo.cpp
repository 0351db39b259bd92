/*
 * Copies the build's version macros into static fields and joins the numbers and the revision text
 * into the display string.
 */
#include "Application/ApplicationInfo.h"

#ifndef TQ_VERSION_MAJOR
// Only this macro is tested, so a build that defines it must define the other four too.
#define TQ_VERSION_MAJOR 0
#define TQ_VERSION_MINOR 0
#define TQ_VERSION_REVISION ""
#define TQ_SOURCE_REVISION "0000000000000000000000000000000000000000"
#define TQ_BUILD_DATE "1970/01/01-00:00:00"
#endif

std::string ApplicationInfo::MakeVersionString(int major, int minor, const std::string& revision)
{
    std::string text = std::to_string(major) + "." + std::to_string(minor);
    // Values 2, 1 and "b3" give "2.1.b3".
    if (!revision.empty())
        text += "." + revision;
    return text;
}

void ApplicationInfo::Init()
{
    applicationName_ = "Tessaplanar";
    versionNumber_major_ = TQ_VERSION_MAJOR;
    versionNumber_minor_ = TQ_VERSION_MINOR;
    versionNumber_revision_ = TQ_VERSION_REVISION;
    versionString_ = MakeVersionString(versionNumber_major_, versionNumber_minor_, versionNumber_revision_);
    sourceRevision_ = TQ_SOURCE_REVISION;
    buildDate_ = TQ_BUILD_DATE;
}
