#pragma once

// What every harness needs: a private folder in memory, the string and file services, a log
// that keeps nothing, and the input written to a file for the readers that open files.

#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/Trace.h"
#include "SystemAdapters/OSX/OSXStringService.h"
#include "SystemAdapters/WXW/WXWSysFileSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz
{
class SilentTrace : public Trace
{
public:
    SilentTrace() : Trace(nullptr) {}
    void AddDebugBuffer(const char*, unsigned long, const wchar_t*) override {}
    void AddUserLogBuffer(const char*, unsigned long, const wchar_t*) override {}
};

inline std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Removes the folder when the harness exits, so that runs leave nothing in /dev/shm. libFuzzer
// ends a run with exit(), which runs atexit handlers; a crash keeps the folder for a look.
inline void RemoveFolderAtExit(const std::string& folder)
{
    static std::string kept;
    kept = folder;
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all(kept, ignored);
        });
}

// The harness's folder ("/dev/shm/fuzz-XXXXXX"), made once, with HOME and prefs in it, removed
// at exit.
inline const std::string& Folder()
{
    static const std::string folder = []
    {
        std::string pattern = "/dev/shm/fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        RemoveFolderAtExit(pattern);
        setenv("HOME", pattern.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
        StringService::Install(new OSXStringService());
        SysFileSystem::Install(new WXWSysFileSystem());
        Trace::Install(new SilentTrace());
        Path::SetAlias(L"prefs", Wide(pattern).c_str());
        Path::SetAlias(L"userres", Wide(pattern).c_str());
        Path::SetAlias(L"bin", Wide(pattern).c_str());
        return pattern;
    }();
    return folder;
}

// Writes the input as the file name inside the folder and returns its path.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}
} // namespace fuzz
