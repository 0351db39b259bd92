/*
 * Works out the user's config, data and state folders from the environment and finds the running
 * executable through /proc. The three folder getters share belowHome, which asks fromVariable
 * first and falls back to Home only when that yields nothing. No result is stored here and no
 * folder is created, so callers must check for an empty string and make the folder themselves.
 */
#include "SystemAdapters/OSX/OSXUserFolders.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "Files/UserHome.h"
#include "System/StringService.h"

namespace
{
std::wstring fromVariable(const char* name)
{
    const char* value = std::getenv(name);
    // The XDG rules ignore relative values.
    if (!value || value[0] != '/')
        return std::wstring();
    return StringService::Convert(std::string(value));
}

std::wstring belowHome(const char* variable, const wchar_t* fallback)
{
    std::wstring folder = fromVariable(variable);
    if (!folder.empty())
        return folder;
    std::wstring home = OSXUserFolders::Home();
    return home.empty() ? std::wstring() : home + fallback;
}
} // namespace

std::wstring OSXUserFolders::Home(std::string* error)
{
    return StringService::Convert(UserHome::Find(error));
}

std::wstring OSXUserFolders::ConfigHome()
{
    return belowHome("XDG_CONFIG_HOME", L"/.config");
}

std::wstring OSXUserFolders::DataHome()
{
    return belowHome("XDG_DATA_HOME", L"/.local/share");
}

std::wstring OSXUserFolders::StateHome()
{
    return belowHome("XDG_STATE_HOME", L"/.local/state");
}

std::string OSXUserFolders::ExecutablePath()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for the zero written below.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    path[length] = '\0';
    return path;
}

std::wstring OSXUserFolders::ExecutableFolder()
{
    const std::string path = ExecutablePath();
    if (path.empty())
        return std::wstring();
    std::wstring text = StringService::Convert(path);
    std::size_t slash = text.rfind(L'/');
    // An executable directly below the root also gives an empty folder, since its only slash is at
    // position 0.
    return slash == std::wstring::npos ? std::wstring() : text.substr(0, slash);
}
