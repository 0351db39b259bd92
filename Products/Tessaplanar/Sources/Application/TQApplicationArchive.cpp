// TQApplication's ".tqp" archive commands.
#include "Application/TQApplication.h"

#include "Application/TQMappingArchive.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"

#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using TQ::TQLog;

namespace
{
std::string Narrow(const std::wstring& s)
{
    return TQ::TQStringConvert::Convert(s);
}
std::wstring Wide(const std::string& s)
{
    return TQ::TQStringConvert::Convert(s);
}
} // namespace

bool TQApplication::ExportMapping(TQ::Path& archive)
{
    const std::wstring mapping = GetCurrentMappingPath();
    if (!SaveMapping(mapping))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Error : could not save mapping in Library before exporting");
        return false;
    }
    std::vector<std::string> files{Narrow(mapping)};
    const std::string outputs = Narrow(GetCurrentPresetsPath());
    std::error_code ec;
    if (fs::is_regular_file(outputs, ec))
        files.push_back(outputs);
    const std::string target = Narrow(archive.GetPath());
    std::string error;
    if (!TQMappingArchive::Write(target, files, error))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Error : Could not compress %ls and %ls to %ls (%ls)",
                       Wide(files[0]).c_str(), files.size() > 1 ? Wide(files[1]).c_str() : L"",
                       Wide(target).c_str(), Wide(error).c_str());
        return false;
    }
    TQLog::UserLog(__FILE__, __LINE__, L"Mapping exported to %ls", Wide(target).c_str());
    return true;
}

bool TQApplication::ImportMapping(TQ::Path& archive)
{
    const std::string source = Narrow(archive.GetPath());
    const std::string folder = Narrow(workingFolder + L"/Tessaplanar");
    // Whether the document was touched: a refused mapping may have been read in part.
    bool loaded = false;
    const auto validate = [&](const std::string& scratch, const std::vector<std::string>& taken)
    {
        const auto has = [&](const char* name)
        { return std::find(taken.begin(), taken.end(), name) != taken.end(); };
        if (has(TQMappingArchive::kOutputsEntry))
        {
            tinyxml2::XMLDocument outputs;
            const std::string path = scratch + "/" + TQMappingArchive::kOutputsEntry;
            if (outputs.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS || !outputs.RootElement())
            {
                TQLog::UserLog(__FILE__, __LINE__,
                               L"Error : the archive's Outputs.xml is not an XML document");
                return false;
            }
        }
        // The mapping is read from the scratch folder: the one in the archive, or the folder's own
        // when the archive has only the render-layer file.
        const std::string mapping = scratch + "/" + TQMappingArchive::kMappingEntry;
        std::error_code ec;
        if (!fs::exists(mapping, ec))
            return true;
        loaded = true;
        return LoadMapping(Wide(mapping), false);
    };
    std::string error;
    if (TQMappingArchive::Import(source, folder, validate, error))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Mapping imported from %ls", Wide(source).c_str());
        return true;
    }
    TQLog::UserLog(__FILE__, __LINE__, L"Error : the mapping archive %ls was not imported: %ls",
                   Wide(source).c_str(), Wide(error).c_str());
    if (loaded)
        LoadMapping(GetCurrentMappingPath(), false);
    return false;
}
