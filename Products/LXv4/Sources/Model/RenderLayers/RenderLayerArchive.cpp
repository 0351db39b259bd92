#include "Model/RenderLayers/RenderLayerArchive.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipfileinfo.h>

#include "Model/Persistency/XmlText.h"
#include "Files/SafeSave.h"
#include "Files/ZipHeaders.h"
#include "Framework/Trace.h"

namespace fs = std::filesystem;

namespace RenderLayerArchive
{

namespace
{
void Fail(const std::wstring& archive, const std::string& why)
{
    Trace::UserLog(__FILE_NAME__, __LINE__, L"Import of %ls refused: %ls", archive.c_str(),
                   XmlText::FromUtf8(why).c_str());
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

// Makes the folder an entry names, missing parents with the default mode: with the entry's
// permission bits (the umask applies), and always open to its owner, so that the entries inside it
// can be written and a later import can replace it. An existing folder keeps its mode.
bool MakeFolder(fs::path path, unsigned mode, std::string& why)
{
    if (path.filename().empty())
        path = path.parent_path();
    std::error_code error;
    if (fs::is_directory(path, error))
        return true;
    fs::create_directories(path.parent_path(), error);
    const mode_t bits = mode != 0 ? static_cast<mode_t>((mode & 0777) | S_IRWXU) : 0777;
    if (mkdir(path.c_str(), bits) != 0)
    {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

// Streams the current entry into path, at most size bytes, and checks that exactly size bytes came
// with a good checksum. why says what failed.
bool CopyEntry(QuaZip& zip, const fs::path& path, unsigned long long size, std::string& why)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
    {
        why = "cannot be read";
        return false;
    }
    bool damaged = false;
    std::string unwritten;
    const bool written = SafeSave::Save(
        path.string(),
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
                if (std::fwrite(buffer, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n))
                    return false;
            }
            return !(damaged = total != size);
        },
        &unwritten);
    file.close(); // checks the checksum of what was read whole
    if (file.getZipError() != UNZ_OK)
        damaged = true;
    if (damaged || !written)
    {
        why =
            damaged ? "is damaged (its size or checksum does not match)" : "cannot be written: " + unwritten;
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
    const std::string source = XmlText::ToUtf8(archive);
    std::error_code error;
    if (!fs::is_regular_file(fs::path(source), error) || !fs::is_directory(target, error))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Import of %ls failed: the archive or the mapping folder is missing",
                       archive.c_str());
        return false;
    }
    RemoveLeftovers(folder);
    // Every header is judged before anything is made or inflated.
    std::vector<ZipHeaders::Entry> entries;
    std::string refusal;
    if (!ZipHeaders::Read(source, {kMaxEntries, kMaxEntryBytes, kMaxTotalBytes}, entries, refusal))
    {
        Fail(archive, refusal);
        return false;
    }
    QuaZip zip(QString::fromStdWString(archive));
    if (!zip.open(QuaZip::mdUnzip))
    {
        Fail(archive, "not a zip archive");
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
        Fail(archive, "no temporary folder: " + staging.string());
        fs::remove_all(staging, error);
        return false;
    }
    bool ok = true;
    size_t index = 0;
    for (bool more = zip.goToFirstFile(); ok && more; more = zip.goToNextFile(), ++index)
    {
        QuaZipFileInfo64 info;
        // The unzip walks the entries that were judged, or the archive is not what it seemed.
        if (index >= entries.size() || !zip.getCurrentFileInfo(&info) ||
            info.compressedSize != entries[index].compressedSize ||
            info.uncompressedSize != entries[index].uncompressedSize)
        {
            Fail(archive, "the list of entries reads differently from its headers");
            ok = false;
            break;
        }
        const ZipHeaders::Entry& entry = entries[index];
        const fs::path out = staging / entry.name;
        std::string why;
        if (entry.IsFolder())
        {
            if (!MakeFolder(out, entry.Mode(), why))
            {
                Fail(archive, "the folder \"" + entry.name + "\" cannot be made: " + why);
                ok = false;
            }
            continue;
        }
        fs::create_directories(out.parent_path(), error);
        if (!CopyEntry(zip, out, entry.uncompressedSize, why))
        {
            Fail(archive, "the entry \"" + entry.name + "\" " + why);
            ok = false;
        }
    }
    zip.close();
    if (ok && index != entries.size())
    {
        Fail(archive, "the list of entries reads differently from its headers");
        ok = false;
    }
    // One rename exchanges the folders: the mapping folder is either the old one or the new one.
    if (ok && renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
    {
        Fail(archive, std::string("the mapping folder cannot be replaced: ") + std::strerror(errno));
        ok = false;
    }
    fs::remove_all(staging, error);
    return ok;
}

} // namespace RenderLayerArchive
