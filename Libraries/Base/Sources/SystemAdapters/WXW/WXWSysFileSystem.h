#pragma once

#include "Framework/Path.h"
#include "Framework/T_SimpleList.h"
#include "System/SysFileSystem.h"

// The file system on the toolkit's file functions; folder listings live in paths_ until the next one.
class WXWSysFileSystem : public SysFileSystem
{
public:
    WXWSysFileSystem();
    ~WXWSysFileSystem() override;

    int GetFileType(const wchar_t* path) override;
    int GetMimeType(const wchar_t* path) override;
    const wchar_t* GetDirPath(const wchar_t* path) override;
    const wchar_t* GetName(const wchar_t* path) override;
    const wchar_t* GetVolume(const wchar_t* path) override;
    wchar_t GetPathSeparator() override;
    bool CreateDir(const wchar_t* path) override;
    bool CreateDirRecursive(const wchar_t* path) override;
    bool Rename(const wchar_t* from, const wchar_t* to) override;
    bool RemoveFile(const wchar_t* path) override;
    bool CopyFile(const wchar_t* from, const wchar_t* to, bool overwrite) override;
    ZelFile* CreateZelFile(const wchar_t* path, const wchar_t* mode) override;
    ZelFile* WrapStream(FILE* stream) override;
    T_SimpleListIterator<Path>* GetDirContent(const wchar_t* dir, const wchar_t* filter) override;

    // The FileType of a lower-case extension from the table alone.
    static int FileTypeOfExtension(const std::wstring& extension);
    static int FileTypeOfMimeType(const std::wstring& mimeType);

private:
    T_SimpleList<Path> paths_;
};
