#pragma once

#include "LibBase/Framework/Containers/T_StaticSingleton.h"

#include <cstdint>
#include <memory>
#include <string>

class QSettings;

// Which companion program this installation works for, read once from "mode.xml" in the program
// folder's Resources, and the settings store named after it. Main thread.
class ApplicationMode
{
public:
    enum Mode : int32_t
    {
        Mode_Halcyondeck = 0, // "KQ"
        Mode_Morvane = 1,     // "MRV"
        Mode_None = 2,
    };

    ApplicationMode();
    virtual ~ApplicationMode();

    // Reads the mode file beside the program; false (logged) when it is missing or unreadable.
    bool Init();
    // The same from a given file; for tests and Init.
    bool InitFromFile(const std::string& path);
    // The mode file of the running program: its folder, then "/../Resources/mode.xml".
    static std::string ModeFilePath();
    // The settings store of a mode value: none unless "MRV" or "KQ". INI files under the user's
    // configuration folder ($XDG_CONFIG_HOME/Zentil/<application>.ini).
    static std::unique_ptr<QSettings> MakeStore(const std::string& modeValue, int32_t& mode);

    int32_t mode = Mode_None;
    QSettings* settings = nullptr; // owned
};

using TheApplicationMode = TQ::T_StaticSingleton<ApplicationMode>;
