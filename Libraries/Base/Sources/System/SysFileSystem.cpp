#include "System/SysFileSystem.h"

#include "Files/SafeSave.h"
#include "Framework/Trace.h"
#include "System/StringService.h"
#include "System/ZelFile.h"

#include <memory>

bool SysFileSystem::ReplaceFile(const std::wstring& path, const std::function<bool(ZelFile&)>& write)
{
    std::string error;
    const bool saved = SafeSave::Save(
        Trace::ToUTF8(path.c_str()),
        [this, &write](std::FILE* stream)
        {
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
