#pragma once

#include <string>

// The user's base folders after the XDG rules: a variable that holds an absolute path wins,
// otherwise the default below the home folder. Empty when not even the home folder is known.
class OSXUserFolders
{
public:
    // Never a shared folder (see UserHome); empty, with the reason in error, when there is none.
    static std::wstring Home(std::string* error = nullptr);
    static std::wstring ConfigHome(); // $XDG_CONFIG_HOME or ~/.config
    static std::wstring DataHome();   // $XDG_DATA_HOME or ~/.local/share
    static std::wstring StateHome();  // $XDG_STATE_HOME or ~/.local/state
    // The folder of the running executable, without a trailing "/".
    static std::wstring ExecutableFolder();
    // The running executable's path as the system names it; empty when it cannot be read.
    static std::string ExecutablePath();
};
