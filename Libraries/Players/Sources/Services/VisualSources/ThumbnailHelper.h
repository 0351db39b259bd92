#pragma once

#include <cstdint>
#include <string>

#include "Services/VisualSources/VisualSourceInformation.h"

class wxImage;
struct FIBITMAP;

// The hidden PNG beside a medium: its snapshot (24 bits), a description, an information record,
// the FourCC of the handler that opened it and the MD5 digest of the medium's file, kept in the
// PNG text entries "Zentil-1" (seven numbers), "Zentil-2" (hex of the narrowed description) and
// "Zentil-3" (the digest as 32 lowercase hex digits).
//
// A thumbnail is valid while the medium's modification time and size still match. Its name is
// built from the medium's whole file name, so two media never share one. Used under the managed
// source service's lock, on the thread that allocates.
class ThumbnailHelper
{
public:
    // The seven numbers of "Zentil-1", in text order.
    struct SourceData
    {
        uint64_t modificationTime = 0;
        uint64_t duration = 0;
        uint64_t fileSize = 0;
        uint32_t fourCC = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t frameRate = 0;
    };

    // The directory, "/.", the file name and "_thumbnail.png"; empty, with a log line, for a path
    // without a file name.
    static std::wstring GetThumbnailFileName(const std::wstring& medium);

    // Fills the object from the medium; true when its thumbnail is valid (the stored FourCC and
    // digest are then the object's).
    bool InitThumbnailFile(const std::wstring& medium);
    // Writes through a temporary file renamed over the thumbnail, so a reader never sees half a
    // file. False when the object has no name or the digest is empty, or the file cannot be saved.
    bool WriteThumbnail(const wxImage& image, const std::wstring& description,
                        const VisualSourceInformation& information, const std::string& digest) const;
    // Reads the parts asked for (non-null pointers) from the medium's thumbnail, provided it is
    // still valid for the medium and, when expectedDigest is given, records that digest.
    static bool LoadThumbnail(const std::wstring& medium, wxImage* image, std::wstring* description,
                              VisualSourceInformation* information,
                              const VisualSourceHash* expectedDigest = nullptr);

    // The loaded thumbnail of that name, or null when it is not a usable thumbnail. The caller
    // unloads it.
    static FIBITMAP* DoLoadThumbnail(const std::wstring& name, SourceData& data);
    static bool GetSourceData(FIBITMAP* bitmap, SourceData& data);
    static bool ParseSourceData(const std::string& text, SourceData& data);
    // An absent entry leaves the description unchanged and succeeds.
    static bool GetSourceDescription(FIBITMAP* bitmap, std::wstring& description);
    static bool GetSourceHash(FIBITMAP* bitmap, VisualSourceHash& hash);
    static const char* GetTagData(FIBITMAP* bitmap, const char* key, unsigned& length);
    static bool SetTagData(FIBITMAP* bitmap, const char* key, const std::string& text);
    static bool CheckTag(FIBITMAP* bitmap, const char* key);

    // Modification time in whole seconds as milliseconds, and size in bytes.
    static bool GetMTime(const std::wstring& file, uint64_t& milliseconds, uint64_t& size);
    // The file's MD5 as 32 lowercase hex digits (and as bytes); empty when it cannot be read whole.
    static std::string GetFileHash(const std::wstring& file, VisualSourceHash& hash);

    void SetFourCC(uint32_t fourCC) { fourCC_ = fourCC; }
    uint32_t GetFourCC() const { return fourCC_; }
    const VisualSourceHash& GetHash() const { return hash_; }
    const std::wstring& GetFileName() const { return fileName_; }
    uint64_t GetModificationTime() const { return modificationTime_; }
    uint64_t GetFileSize() const { return fileSize_; }

private:
    VisualSourceHash hash_;
    std::wstring fileName_;
    uint64_t modificationTime_ = 0;
    uint64_t fileSize_ = 0;
    uint32_t fourCC_ = 0;
};
