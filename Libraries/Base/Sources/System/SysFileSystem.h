#pragma once

#include "Framework/T_Installable.h"

#include <cstdio>
#include <functional>
#include <string>

class Path;
class ZelFile;
template <class T> class T_SimpleListIterator;

// Every file operation that is not a resource read. Installed once as
// T_Installable<SysFileSystem>; takes no lock (see the shared result buffers below).
// A null path argument counts as the empty string.
class SysFileSystem : public T_Installable<SysFileSystem>
{
public:
    ~SysFileSystem() override = default;

    // 1 a folder, 0 a file, 2 nothing.
    virtual int GetFileType(const wchar_t* path) = 0;
    // A FileType value from the extension, or, for an extension the table does not know, from the
    // file's content through the installed content probe.
    virtual int GetMimeType(const wchar_t* path) = 0;
    // These three return a process-wide buffer, valid until the same operation runs again.
    virtual const wchar_t* GetDirPath(const wchar_t* path) = 0;
    virtual const wchar_t* GetName(const wchar_t* path) = 0;
    virtual const wchar_t* GetVolume(const wchar_t* path) = 0;
    virtual wchar_t GetPathSeparator() = 0;
    virtual bool CreateDir(const wchar_t* path) = 0;
    virtual bool CreateDirRecursive(const wchar_t* path) = 0;
    // Replaces an existing target.
    virtual bool Rename(const wchar_t* from, const wchar_t* to) = 0;
    virtual bool RemoveFile(const wchar_t* path) = 0;
    virtual bool CopyFile(const wchar_t* from, const wchar_t* to, bool overwrite) = 0;
    // fopen-style mode ("rb", "wb"); null when the file cannot be opened. The caller deletes it.
    virtual ZelFile* CreateZelFile(const wchar_t* path, const wchar_t* mode) = 0;
    // The caller deletes the iterator; the paths it walks belong to the service until its next listing.
    virtual T_SimpleListIterator<Path>* GetDirContent(const wchar_t* dir, const wchar_t* filter) = 0;

    // Tells the FileType of an existing file from its content (FILETYPE_UNKNOWN when it cannot):
    // the movie players install one, which recognises the movie containers their FFmpeg opens.
    // Installed on the GUI thread at start-up; called from any thread.
    using ContentProbe = int (*)(const wchar_t* path);
    static void SetContentProbe(ContentProbe probe);
    static ContentProbe GetContentProbe();

    // A file over a stream someone else owns; call Release() on it before deleting it.
    virtual ZelFile* WrapStream(FILE* stream) = 0;

    // Every user file is written through here (SafeSave): write fills a fresh temporary file
    // beside the target, which replaces the target only once it is whole and on disk; otherwise
    // the old file stays as it was. Failures are logged with the reason.
    bool ReplaceFile(const std::wstring& path, const std::function<bool(ZelFile&)>& write);
    // Moves a file that must not be overwritten out of the way: to aside, or, when that exists,
    // to aside with "-2", "-3" ... before its extension; no existing file is ever replaced. The
    // name used, or empty (logged) when the file could not be moved.
    std::wstring KeepAside(const std::wstring& path, const std::wstring& aside);
};
