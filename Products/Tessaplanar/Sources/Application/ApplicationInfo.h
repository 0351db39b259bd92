#pragma once

#include <string>

// The program's name and version, filled once at start-up before anything else runs.
class ApplicationInfo
{
public:
    static void Init();
    // "major.minor", followed by "." and the revision text when there is one.
    static std::string MakeVersionString(int major, int minor, const std::string& revision);

    static inline std::string applicationName_ = "Tessaplanar";
    static inline int versionNumber_major_ = 0;
    static inline int versionNumber_minor_ = 0;
    static inline std::string versionNumber_revision_;
    static inline std::string versionString_;
    // For crash reports: the source revision (40 hexadecimal digits) and the build date.
    static inline std::string sourceRevision_;
    static inline std::string buildDate_;
};
