#include "Model/RenderLayers/RenderLayerArchive.h"

#include <sys/stat.h>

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
} // namespace

bool Extract(const std::wstring& archive, const std::wstring& folder)
{
    const fs::path target(XmlText::ToUtf8(folder));
    std::error_code error;
    if (!fs::is_regular_file(fs::path(XmlText::ToUtf8(archive)), error) || !fs::is_directory(target, error))
    {
        Trace::UserLog(__FILE_NAME__, __LINE__,
                       L"Import of %ls failed: the archive or the mapping folder is missing",
                       archive.c_str());
        return false;
    }
    QuaZip zip(QString::fromStdWString(archive));
    if (!zip.open(QuaZip::mdUnzip))
    {
        Fail(archive, L"not a zip archive", std::string());
        return false;
    }
    std::mt19937 random{std::random_device{}()};
    fs::path staging =
        target.parent_path() / (target.filename().string() + ".import~" + std::to_string(random()));
    if (target.filename().empty())
        staging = target.parent_path().parent_path() /
                  (target.parent_path().filename().string() + ".import~" + std::to_string(random()));
    if (!fs::create_directory(staging, error))
    {
        Fail(archive, L"no temporary folder", staging.string());
        return false;
    }
    std::vector<std::pair<std::string, bool>> entries; // name, is a folder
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
        if (!IsSafeEntryName(name))
        {
            Fail(archive, L"entry outside the mapping folder", name);
            ok = false;
            break;
        }
        if ((mode & S_IFMT) == S_IFLNK)
        {
            Fail(archive, L"entry is a link", name);
            ok = false;
            break;
        }
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        const fs::path out = staging / name;
        if (isFolder)
        {
            fs::create_directories(out, error);
            entries.emplace_back(name, true);
            continue;
        }
        fs::create_directories(out.parent_path(), error);
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
        {
            Fail(archive, L"entry cannot be read", name);
            ok = false;
            break;
        }
        const QByteArray bytes = file.readAll();
        const bool complete = file.getZipError() == UNZ_OK;
        file.close();
        // Written whole and flushed to disk before it is moved into the mapping folder.
        if (!complete || !SafeSave::Save(out.string(), std::string_view(bytes.constData(),
                                                                        static_cast<size_t>(bytes.size()))))
        {
            Fail(archive, complete ? L"file cannot be written" : L"entry is damaged", name);
            ok = false;
            break;
        }
        entries.emplace_back(name, false);
    }
    zip.close();
    if (ok)
        for (const auto& [name, isFolder] : entries)
        {
            const fs::path to = target / name;
            if (isFolder)
            {
                fs::create_directories(to, error);
                continue;
            }
            fs::create_directories(to.parent_path(), error);
            fs::rename(staging / name, to, error);
            if (error)
            {
                Fail(archive, L"file cannot be moved into place", name);
                ok = false;
                break;
            }
        }
    fs::remove_all(staging, error);
    return ok;
}

} // namespace RenderLayerArchive
