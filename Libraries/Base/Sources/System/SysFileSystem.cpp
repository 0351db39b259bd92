#include "System/SysFileSystem.h"

#include "System/ZelFile.h"

#include <memory>

bool SysFileSystem::ReplaceFile(const std::wstring& path, const std::function<bool(ZelFile&)>& write)
{
    const std::wstring temporary = path + L".tmp";
    std::unique_ptr<ZelFile> file(CreateZelFile(temporary.c_str(), L"wb"));
    if (!file)
        return false;
    bool written = write(*file);
    written = file->Close() && written;
    file.reset();
    if (written && Rename(temporary.c_str(), path.c_str()))
        return true;
    RemoveFile(temporary.c_str());
    return false;
}
