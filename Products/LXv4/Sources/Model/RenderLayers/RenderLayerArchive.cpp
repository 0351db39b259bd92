#include "Model/RenderLayers/RenderLayerArchive.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <random>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipfileinfo.h>

#include "Model/Persistency/XmlText.h"
#include "Files/SafeSave.h"
#include "Framework/Trace.h"

namespace fs = std::filesystem;

namespace RenderLayerArchive
{

bool IsSafeEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

namespace
{
void Fail(const std::wstring& archive, const wchar_t* why, const std::string& entry)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Import of %ls refused: %ls (%ls)", archive.c_str(), why,
                   XmlText::FromUtf8(entry).c_str());
}

// The folder itself, without the trailing separator the callers pass.
fs::path FolderPath(const std::wstring& folder)
{
    fs::path path(XmlText::ToUtf8(folder));
    if (path.filename().empty())
        path = path.parent_path();
    return path;
}

std::string ScratchPrefix(const fs::path& folder)
{
    return folder.filename().string() + ".import~";
}

// Streams the current entry into path, at most size bytes, and checks that exactly size bytes came
// with a good checksum. why says what failed.
bool CopyEntry(QuaZip& zip, const fs::path& path, unsigned long long size, const wchar_t*& why)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
    {
        why = L"entry cannot be read";
        return false;
    }
    bool damaged = false;
    const bool written = SafeSave::Save(path.string(),
                                        [&](std::FILE* out)
                                        {
                                            char buffer[64 * 1024];
                                            unsigned long long total = 0;
                                            for (;;)
                                            {
                                                const qint64 n = file.read(buffer, sizeof buffer);
                                                if (n < 0)
                                                    return !(damaged = true);
                                                if (n == 0)
                                                    break;
                                                total += static_cast<unsigned long long>(n);
                                                // More than the header said: stop before writing it.
                                                if (total > size)
                                                    return !(damaged = true);
                                                if (std::fwrite(buffer, 1, static_cast<size_t>(n), out) !=
                                                    static_cast<size_t>(n))
                                                    return false;
                                            }
                                            return !(damaged = total != size);
                                        });
    file.close(); // checks the checksum of what was read whole
    if (file.getZipError() != UNZ_OK)
        damaged = true;
    if (damaged || !written)
    {
        why = damaged ? L"entry is damaged (its size or checksum does not match)" : L"file cannot be written";
        return false;
    }
    return true;
}
} // namespace

void RemoveLeftovers(const std::wstring& folder)
{
    const fs::path path = FolderPath(folder);
    const std::string prefix = ScratchPrefix(path);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
        {
            fs::remove_all(entry.path(), error);
            Trace::UserLog(__FILE_NAME__, __LINE__,
                           L"Removed the scratch folder of an unfinished import: %ls",
                           XmlText::FromUtf8(entry.path().string()).c_str());
        }
}

bool Extract(const std::wstring& archive, const std::wstring& folder)
{
    const fs::path target = FolderPath(folder);
    std::error_code error;
    if (!fs::is_regular_file(fs::path(XmlText::ToUtf8(archive)), error) || !fs::is_directory(target, error))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Import of %ls failed: the archive or the mapping folder is missing",
                       archive.c_str());
        return false;
    }
    RemoveLeftovers(folder);
    QuaZip zip(QString::fromStdWString(archive));
    if (!zip.open(QuaZip::mdUnzip))
    {
        Fail(archive, L"not a zip archive", std::string());
        return false;
    }
    if (zip.getEntriesCount() > kMaxEntries)
    {
        Fail(archive, L"more entries than an import takes", std::to_string(zip.getEntriesCount()));
        return false;
    }
    std::mt19937 random{std::random_device{}()};
    const fs::path staging = target.parent_path() / (ScratchPrefix(target) + std::to_string(random()));
    // The scratch folder starts as the mapping folder's content, linked, not copied: an entry
    // replaces a link (a save renames over it), never the file it shares with the folder.
    fs::create_directory(staging, error);
    if (!error)
        fs::copy(target, staging, fs::copy_options::recursive | fs::copy_options::create_hard_links, error);
    if (error)
    {
        Fail(archive, L"no temporary folder", staging.string());
        fs::remove_all(staging, error);
        return false;
    }
    std::set<std::string> names;
    unsigned long long total = 0;
    int count = 0;
    bool ok = true;
    for (bool more = zip.goToFirstFile(); ok && more; more = zip.goToNextFile())
    {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
        {
            Fail(archive, L"unreadable entry", std::string());
            ok = false;
            break;
        }
        const std::string name = info.name.toStdString();
        const unsigned mode = (info.externalAttr >> 16) & 0xFFFF;
        const wchar_t* why = nullptr;
        std::string key = name;
        while (!key.empty() && (key.back() == '/' || key.back() == '\\'))
            key.pop_back();
        if (++count > kMaxEntries)
            why = L"more entries than an import takes";
        else if (!IsSafeEntryName(name))
            why = L"entry outside the mapping folder";
        else if ((mode & S_IFMT) == S_IFLNK)
            why = L"entry is a link";
        else if (!names.insert(key).second)
            why = L"two entries of the same name";
        else if (info.uncompressedSize > kMaxEntryBytes)
            why = L"entry larger than an import takes";
        else if ((total += info.uncompressedSize) > kMaxTotalBytes)
            why = L"entries larger in all than an import takes";
        if (why)
        {
            Fail(archive, why, name);
            ok = false;
            break;
        }
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        const fs::path out = staging / name;
        if (isFolder)
        {
            fs::create_directories(out, error);
            if (error)
            {
                Fail(archive, L"folder cannot be made", name);
                ok = false;
            }
            continue;
        }
        fs::create_directories(out.parent_path(), error);
        if (!CopyEntry(zip, out, info.uncompressedSize, why))
        {
            Fail(archive, why, name);
            ok = false;
        }
    }
    zip.close();
    // One rename exchanges the folders: the mapping folder is either the old one or the new one.
    if (ok && renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
    {
        Fail(archive, L"the mapping folder cannot be replaced", std::strerror(errno));
        ok = false;
    }
    fs::remove_all(staging, error);
    return ok;
}

} // namespace RenderLayerArchive
