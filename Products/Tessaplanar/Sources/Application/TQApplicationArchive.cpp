// TQApplication's ".tqp" archive commands.
#include "Application/TQApplication.h"

#include "Application/TQMappingArchive.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using TQ::TQLog;

using TQ::TQStringConvert;

// Builds the list of files from the saved mapping and, when there is one, the outputs file, then
// hands it to TQMappingArchive::Write. The order counts: the failure log prints files[0] without a
// check and files[1] only when the list has two entries.
bool TQApplication::ExportMapping(TQ::Path& archive)
{
    const std::wstring mapping = GetCurrentMappingPath();
    if (!SaveMapping(mapping))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Error : could not save mapping in Library before exporting");
        return false;
    }
    std::vector<std::string> files{TQStringConvert::Convert(mapping)};
    const std::string outputs = TQStringConvert::Convert(GetCurrentPresetsPath());
    std::error_code ec;
    // The overload with an error code doesn't throw: a missing outputs file just gives false, and
    // the archive then holds the mapping alone.
    if (fs::is_regular_file(outputs, ec))
        files.push_back(outputs);
    const std::string target = TQStringConvert::Convert(archive.GetPath());
    std::string error;
    if (!TQMappingArchive::Write(target, files, error))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Error : Could not compress %ls and %ls to %ls (%ls)",
                       TQStringConvert::Convert(files[0]).c_str(),
                       files.size() > 1 ? TQStringConvert::Convert(files[1]).c_str() : L"",
                       TQStringConvert::Convert(target).c_str(), TQStringConvert::Convert(error).c_str());
        return false;
    }
    TQLog::UserLog(__FILE__, __LINE__, L"Mapping exported to %ls", TQStringConvert::Convert(target).c_str());
    return true;
}

// Import calls validate on a scratch copy before it exchanges the folders, so the new mapping is
// loaded while the old files are still in place. On success nothing is loaded again, since the
// scratch folder has by then become the mapping folder.
bool TQApplication::ImportMapping(TQ::Path& archive)
{
    const std::string source = TQStringConvert::Convert(archive.GetPath());
    const std::string folder = TQStringConvert::Convert(workingFolder + L"/Tessaplanar");
    // Whether the document was touched: a refused mapping may have been read in part.
    bool loaded = false;
    const auto validate = [&](const std::string& scratch, const std::vector<std::string>& taken)
    {
        const auto has = [&](const char* name)
        { return std::find(taken.begin(), taken.end(), name) != taken.end(); };
        std::string refused;
        // Only an Outputs file that came from the archive is checked; one carried over from the
        // mapping folder is not judged here.
        if (has(TQMappingArchive::kOutputsEntry) &&
            !TQMappingArchive::IsXmlDocument(scratch + "/" + TQMappingArchive::kOutputsEntry, refused))
        {
            TQLog::UserLog(__FILE__, __LINE__,
                           L"Error : the archive's Outputs.xml is not an XML document (%ls)",
                           TQStringConvert::Convert(refused).c_str());
            return false;
        }
        // The mapping is read from the scratch folder: the one in the archive, or the folder's own
        // when the archive has only the render-layer file.
        const std::string mapping = scratch + "/" + TQMappingArchive::kMappingEntry;
        std::error_code ec;
        // With no mapping in the archive or in the folder there is nothing to load, and the import
        // goes on.
        if (!fs::exists(mapping, ec))
            return true;
        loaded = true;
        return LoadMapping(TQStringConvert::Convert(mapping), false);
    };
    std::string error;
    if (TQMappingArchive::Import(source, folder, validate, error))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Mapping imported from %ls",
                       TQStringConvert::Convert(source).c_str());
        return true;
    }
    TQLog::UserLog(__FILE__, __LINE__, L"Error : the mapping archive %ls was not imported: %ls",
                   TQStringConvert::Convert(source).c_str(), TQStringConvert::Convert(error).c_str());
    // This also covers a mapping that loaded well before the exchange of folders failed: the
    // document would otherwise hold the archive's mapping beside the old files. An archive refused
    // earlier leaves loaded false, and the document is not read again.
    if (loaded)
        LoadMapping(GetCurrentMappingPath(), false);
    return false;
}
