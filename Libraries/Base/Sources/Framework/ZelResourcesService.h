#pragma once

#include "Framework/T_Installable.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Framework/Path.h"

class wxInputStream;
class wxImage;
class wxBitmap;
class ZelBitmap;

// One entry of an added archive, as its central directory describes it.
struct ZipFileEntry
{
    std::wstring name;
    uint32_t localHeaderOffset = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t method = 0; // 0 stored, 8 deflated
    uint32_t crc = 0;
    uint32_t externalAttributes = 0; // Unix permission bits in the upper 16
    size_t archive = 0;              // position in the archive list
};

// Read-only files inside zip archives ("res:" paths marked as resources) and plain files,
// opened as streams, texts, images or bitmaps. Every operation holds the service's recursive
// mutex; an open resource stream keeps it for its whole life, so a thread that keeps one open
// blocks the other threads' use of the service until it deletes the stream.
class ZelResourcesService : public T_Installable<ZelResourcesService>
{
public:
    ZelResourcesService();
    ~ZelResourcesService() override;
    ZelResourcesService(const ZelResourcesService&) = delete;
    ZelResourcesService& operator=(const ZelResourcesService&) = delete;

    // Creates the service and installs it as T_Installable<ZelResourcesService>.
    static void Boot();

    // A missing archive adds nothing; a key already known keeps its first entry.
    void AddZipResourceFile(const Path& archive);
    // 1 a folder entry, 0 a file entry, 2 unknown (as SysFileSystem::GetFileType).
    int GetSysResourceType(const Path& path);
    // Owned by the caller; null when it cannot be opened.
    wxInputStream* CreateInputStream(const Path& path);
    // The whole content of a resource or a plain file; false when it cannot be opened.
    bool ReadWhole(const Path& path, std::vector<unsigned char>& bytes);
    std::wstring CreateBuffer(const Path& path, bool appendZero);
    // Image type numbers are the toolkit's; 50 means any type.
    wxImage* CreateWxImage(const Path& path, long type);
    wxBitmap* CreateWxBitmap(const Path& path, long type);
    void CreateWxBitmap(std::shared_ptr<wxBitmap>& out, const Path& path, long type);
    ZelBitmap* CreateZelBitmap(const Path& path, long type);
    std::vector<Path> GetDirContent(const Path& folder, const std::wstring& filter);
    // Every entry of a zip archive file in order, with its bytes (null for a folder entry); stops
    // with false at the first entry that cannot be read or that `visit` refuses.
    static bool
    ReadArchive(const Path& archive,
                const std::function<bool(const ZipFileEntry&, const std::vector<unsigned char>*)>& visit);

    std::recursive_mutex& GetMutex() { return mutex_; }

private:
    std::map<std::wstring, ZipFileEntry> index_;
    std::vector<FILE*> archives_;
    std::recursive_mutex mutex_;
};
