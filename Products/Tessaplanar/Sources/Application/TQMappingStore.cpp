/*
 * Loads and saves the mapping document as XML. A load settles a leftover ".tmp", parses the file,
 * lets Classify choose by the format version and hands the root to loadBody, which restores the
 * output manager first and the source pool second. A conversion ends in a Save to the current
 * path, and only then may the ".tmp" copy of the original become the backup. The inter-process
 * link is marked as loading during a load, so each return after that mark has to pass resumeLink.
 * Save prints to memory and parses that text again before it touches the disk.
 */
#include "Application/TQMappingStore.h"

// The document model first: the GPU layer's headers declare a namespace of the same name.
#include "Model/TQOutputManager.h"
#include "Persistency/TQFiles.h"

#include "EngineAdapterMessageGlue.h"
#include "InterProcess/IPCManager.h"
#include "InterProcess/TQApplicationNotifier.h"
#include "LibBase/System/Debug/TQLog.h"
#include "LibBase/System/Debug/TQStringConvert.h"
#include "Model/TQInputSourcePool.h"

#include <QProcess>
#include <QStringList>
#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
std::wstring wide(const std::string& s)
{
    return TQ::TQStringConvert::Convert(s);
}

bool exists(const std::string& path)
{
    // A path that cannot be examined counts as absent: this overload reports through ec instead of
    // throwing.
    std::error_code ec;
    return fs::exists(path, ec);
}

// Whether the file is a mapping of the old format (its output manager's "VERSION" 1 or older).
bool holdsOldFormat(const std::string& path)
{
    std::string text, error;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // A file that cannot be read or parsed is not an old mapping, so loadBody may put a new backup
    // in its place.
    if (!TQ::TQFiles::ReadRegularFile(path, TQ::TQFiles::kMaxMappingFileBytes, text, error) ||
        !TQ::TQFiles::ParseDocument(doc, text, error) || !doc.RootElement())
        return false;
    const tinyxml2::XMLElement* om = doc.RootElement()->FirstChildElement("OUTPUTMANAGER");
    int version = 0;
    return om && om->QueryIntAttribute("VERSION", &version) == tinyxml2::XML_SUCCESS && version <= 1;
}

// Copies unless the target exists already.
void copyKeeping(const std::string& from, const std::string& to)
{
    // An existing target is kept and a failed copy is ignored. Load relies on the first in both
    // directions: a leftover ".tmp" neither replaces the mapping nor is replaced by it.
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::skip_existing, ec);
}
} // namespace

TQMappingStore::VersionRule TQMappingStore::Classify(const tinyxml2::XMLElement* root, bool interactive,
                                                     int& version)
{
    // Stays 0 when there is no manager element or no readable "VERSION".
    version = 0;
    const tinyxml2::XMLElement* om = root ? root->FirstChildElement("OUTPUTMANAGER") : nullptr;
    if (!om)
        return VersionRule::NoManager;
    // Read wide: a version beyond an int wrapped to a small one and was taken for an old format.
    int64_t wide = 0;
    if (om->QueryInt64Attribute("VERSION", &wide) != tinyxml2::XML_SUCCESS)
        return VersionRule::Plain;
    // Clamping keeps the order of the values: 4294967297, which would be cut to 1 in 32 bits,
    // becomes INT_MAX here, and the test for a newer format below uses the uncut value anyway.
    version = static_cast<int>(std::clamp<int64_t>(wide, INT_MIN, INT_MAX));
    if (wide >= TQ::TQOutputManager::kFileVersion + 1)
        return VersionRule::TooNew;
    if (version <= 1)
        return interactive ? VersionRule::Convert : VersionRule::Plain;
    return VersionRule::Plain;
}

void TQMappingStore::resumeLink() const
{
    // Clears the flag that Load sets on the link. Load calls this on its own failures, loadBody as
    // soon as the manager's restore is over, whether it worked or not.
    if (parts_.ipc)
        parts_.ipc->SetMappingLoading(false);
}

bool TQMappingStore::Load(const std::string& path, bool interactive, const std::string& currentPath)
{
    using TQ::TQLog;
    const std::string tmp = path + ".tmp";
    if (exists(tmp))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Temporary file '%ls.tmp' found", wide(path).c_str());
        // Without prompts nobody can agree to a retry, so the load ends here, before the notifier
        // or the link has been touched.
        if (!parts_.prompts || !parts_.prompts->RetryConversion())
            return false;
        // Brings the mapping back from the copy only when the mapping itself is missing.
        copyKeeping(tmp, path);
    }
    if (parts_.notifier)
        parts_.notifier->Notify(TQ::TQApplicationNotifier::Kind_MappingLoading);
    if (parts_.ipc)
        parts_.ipc->SetMappingLoading(true);

    std::string text, error;
    // The document owns every element reached through root, so it has to live until loadBody has
    // returned.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!TQ::TQFiles::ReadRegularFile(path, TQ::TQFiles::kMaxMappingFileBytes, text, error) ||
        !TQ::TQFiles::ParseDocument(doc, text, error))
    {
        TQLog::UserLog(__FILE__, __LINE__, L"Could not load mapping file (%s: %s - %s)", "XML_ERROR_FILE",
                       path.c_str(), error.c_str());
        resumeLink();
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Name(), "TESSAPLANAR") != 0)
    {
        TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Could not find master node");
        resumeLink();
        return false;
    }
    int version = 0;
    bool conversion = false;
    switch (Classify(root, interactive, version))
    {
    case VersionRule::NoManager:
        resumeLink();
        return false;
    case VersionRule::TooNew:
        TQLog::UserLog(__FILE__, __LINE__, L"File '%ls' is to new", wide(path).c_str());
        if (parts_.prompts)
            parts_.prompts->TooNew(version, TQ::TQOutputManager::kFileVersion);
        resumeLink();
        return false;
    case VersionRule::Plain:
        break;
    case VersionRule::Convert:
    {
        // Copied before anything is converted: currentPath may name this same file, and Save would
        // then overwrite the only original.
        copyKeeping(path, tmp);
        // Asks again after a cancelled or failed archive. Convert, or Export with its archive
        // written, reaches the break at the end.
        for (;;)
        {
            const OldFormatChoice choice =
                parts_.prompts ? parts_.prompts->AskOldFormat() : OldFormatChoice::Close;
            if (choice == OldFormatChoice::Close)
            {
                TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Closing application");
                resumeLink();
                std::error_code ec;
                // Without this the next load would find the copy and ask about retrying a
                // conversion that was never begun.
                fs::remove(tmp, ec);
                return false;
            }
            if (choice == OldFormatChoice::Export)
            {
                TQLog::UserLog(__FILE__, __LINE__, L"Exporting file '%ls'", wide(path).c_str());
                // Export can only have come from a prompts object, as a null one counts as Close,
                // so the pointer needs no check here.
                const std::string archive = parts_.prompts->ChooseArchiveName();
                if (archive.empty() || !CompressFolder(fs::path(path).parent_path().string(), archive))
                    continue;
            }
            break;
        }
        TQLog::UserLog(__FILE__, __LINE__, L"Converting file '%ls'", wide(path).c_str());
        conversion = true;
        break;
    }
    }
    return loadBody(root, conversion, path, currentPath);
}

bool TQMappingStore::loadBody(const tinyxml2::XMLElement* root, bool conversion, const std::string& path,
                              const std::string& currentPath)
{
    using TQ::TQLog;
    // The manager's restore and the mask reload run between this and the unblocking call, which is
    // reached after a failed restore too.
    if (parts_.glue)
        parts_.glue->BlockSomeModelMessagesWhileLoadAMapping();
    const bool restored = parts_.manager->Restore(root->FirstChildElement("OUTPUTMANAGER"));
    if (restored && parts_.reloadMasks)
        parts_.reloadMasks();
    if (parts_.glue)
        parts_.glue->UnBlockSomeModelMessagesWhileLoadAMappingAndSync();
    // Comes before the failure return, so the link does not stay marked as loading, and before the
    // shared memory is synced.
    resumeLink();
    if (!restored)
        return false;
    if (parts_.ipc)
        parts_.ipc->SyncSharedMemWithCanvasVariables();
    if (const tinyxml2::XMLElement* pool = root->FirstChildElement("SOURCE_POOL"))
    {
        // A mapping without images is saved with an empty "SOURCES", which the pool refuses to
        // restore; it only means that there are no images, and must not cost the whole mapping.
        const tinyxml2::XMLElement* sources = pool->FirstChildElement("SOURCES");
        // True only for a "SOURCES" element without children. A pool that lacks the element
        // altogether still goes to Restore.
        const bool noImages = sources && !sources->FirstChildElement();
        if (parts_.sources && !noImages && !parts_.sources->Restore(pool))
            return false;
    }
    const std::string tmp = path + ".tmp";
    if (conversion)
    {
        // A failure here leaves the ".tmp" copy in place, so the next load finds it and offers the
        // retry.
        if (!Save(currentPath))
        {
            TQLog::UserLog(__FILE__, __LINE__, L"%ls", L"Error : could not save mapping in Library");
            if (parts_.prompts)
                parts_.prompts->SavingFailed();
            return false;
        }
        // The original becomes the backup, unless the backup is the original of an earlier
        // conversion already (a ".bak" in the new format is a saved mapping that earlier versions
        // of the program wrote there).
        const std::string bak = path + ".bak";
        std::error_code ec;
        // After a first conversion the ".bak" holds the old format. A second conversion then skips
        // the rename, and its copy is dropped below.
        if (!holdsOldFormat(bak))
            fs::rename(tmp, bak, ec);
    }
    std::error_code ec;
    // Runs for plain loads as well, clearing a leftover copy the user agreed to retry. After a
    // successful rename there is nothing left to remove, and ec takes any error.
    fs::remove(tmp, ec);
    return true;
}

bool TQMappingStore::Save(const std::string& path, std::string* error) const
{
    using TQ::TQLog;
    if (!parts_.manager)
        return false;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = doc.NewElement("TESSAPLANAR");
    root->SetAttribute("version", parts_.version.c_str());
    doc.InsertEndChild(root);
    parts_.manager->Save(root);
    if (parts_.sources)
        parts_.sources->Save(root);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero, which must not end up in the file: a buffer holding
    // "<a/>" has size 5 and gives 4 characters.
    const std::string text(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    std::string why;
    if (!readsBack(text, why))
    {
        // The file on disk stays the last one that reads back.
        TQLog::UserLog(__FILE__, __LINE__, L"The mapping is not saved to %ls: it would not read back (%ls)",
                       wide(path).c_str(), wide(why).c_str());
        if (error)
            *error = "the mapping would not read back: " + why;
        return false;
    }
    if (!TQ::TQFiles::WriteFileAtomically(path, text, why))
    {
        if (error)
            *error = why;
        return false;
    }
    // The mapping itself is already on disk at this point, so a copy that cannot be written is
    // logged and the save still succeeds.
    if (!TQ::TQFiles::WriteFileAtomically(path + kLastGoodSuffix, text, why))
        TQLog::UserLog(__FILE__, __LINE__, L"The copy %ls%s is not refreshed: %ls", wide(path).c_str(),
                       kLastGoodSuffix, wide(why).c_str());
    return true;
}

bool TQMappingStore::readsBack(const std::string& text, std::string& why)
{
    // Parsed with the same options as in Load, so the check sees the text as a load would. Being
    // static, it cannot reach the live manager.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!TQ::TQFiles::ParseDocument(doc, text, why))
        return false;
    const tinyxml2::XMLElement* root = doc.RootElement();
    return TQ::TQOutputManager::Restores(root ? root->FirstChildElement("OUTPUTMANAGER") : nullptr, why);
}

bool TQMappingStore::CompressFolder(const std::string& folder, const std::string& archive)
{
    std::error_code ec;
    // zip adds to an archive that exists already, so entries of an earlier export would otherwise
    // survive.
    fs::remove(archive, ec);
    QProcess zip;
    zip.setWorkingDirectory(QString::fromStdString(folder));
    // The archive path is made absolute because zip runs inside the folder, where a relative name
    // would point elsewhere. The "." keeps the entry names relative to that folder.
    zip.start("zip", {"-r", "-q", QString::fromStdString(fs::absolute(archive, ec).string()), "."});
    // Blocks the caller for up to 120000 ms, two minutes. A timeout, a zip that does not start, a
    // crash and a non-zero exit code all give false.
    return zip.waitForFinished(120000) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
}
