/*
 * Holds the parts of the file service that are written once for every implementation: the
 * process-wide content probe, saving through a temporary file, and moving a file to a free name.
 * The last two are built on the virtual WrapStream, GetFileType and Rename, so they work with
 * whichever implementation is installed.
 */
#include "System/SysFileSystem.h"

#include "Files/SafeSave.h"
#include "Framework/Path.h"
#include "Framework/Trace.h"
#include "System/StringService.h"
#include "System/ZelFile.h"

#include <atomic>
#include <memory>

namespace
{
std::atomic<SysFileSystem::ContentProbe> g_contentProbe{nullptr};
} // namespace

void SysFileSystem::SetContentProbe(ContentProbe probe)
{
    g_contentProbe.store(probe);
}

SysFileSystem::ContentProbe SysFileSystem::GetContentProbe()
{
    return g_contentProbe.load();
}

bool SysFileSystem::ReplaceFile(const std::wstring& path, const std::function<bool(ZelFile&)>& write)
{
    std::string error;
    const bool saved = SafeSave::Save(
        Trace::ToUTF8(path.c_str()),
        [this, &write](std::FILE* stream)
        {
            // The stream belongs to SafeSave. Release() must run before the unique_ptr deletes the
            // file, or ~ZelFile would close the stream under its owner.
            std::unique_ptr<ZelFile> file(WrapStream(stream));
            const bool written = file && write(*file);
            if (file)
                file->Release();
            return written;
        },
        &error);
    if (!saved)
        Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not save %ls: %ls", path.c_str(),
                       StringService::Convert(error).c_str());
    return saved;
}

std::wstring SysFileSystem::KeepAside(const std::wstring& path, const std::wstring& aside)
{
    // A dot starts an extension only after the last slash: "/a.b/show" has none, so its second
    // name is "/a.b/show-2".
    const std::size_t slash = aside.find_last_of(L'/');
    std::size_t dot = aside.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        dot = aside.size();
    for (int n = 1; n < 1000; ++n)
    {
        const std::wstring candidate =
            n == 1 ? aside : aside.substr(0, dot) + L"-" + std::to_wstring(n) + aside.substr(dot);
        if (GetFileType(candidate.c_str()) != Path::TYPE_NONE)
            continue;
        // Only a name already taken moves on to the next number; a failed rename ends the search.
        if (Rename(path.c_str(), candidate.c_str()))
            return candidate;
        break;
    }
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Could not move %ls aside", path.c_str());
    return std::wstring();
}
