/*
 * Packs mapping files into a zip archive and replaces a mapping folder's files from one, all or
 * nothing. Export builds the whole archive in memory before it saves it. Import judges the headers
 * first, copies the accepted entries into a scratch folder beside the target, lets the caller's
 * validator try the result, and then exchanges the two folders with one rename. Until that rename
 * a failure costs only the scratch folder, so the checks have to come before it.
 */
#include "Application/TQMappingArchive.h"

#include "Files/SafeSave.h"
#include "Files/XmlInput.h"
#include "Files/ZipHeaders.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <system_error>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>
#include <quazip5/quazipfileinfo.h>
#include <quazip5/quazipnewinfo.h>

#include <tinyxml2.h>

namespace fs = std::filesystem;

namespace TQMappingArchive
{

// Nothing reaches the disk before the final save, so a failure while packing leaves an existing
// archive at that path as it was.
bool Write(const std::string& archive, const std::vector<std::string>& files, std::string& error)
{
    // The archive is made in memory (two XML files), then saved as any user file is.
    QBuffer buffer;
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
    {
        error = "the archive cannot be made";
        return false;
    }
    for (const std::string& file : files)
    {
        QFile in(QString::fromStdString(file));
        if (!in.open(QIODevice::ReadOnly))
        {
            error = file + " cannot be read";
            return false;
        }
        const QByteArray bytes = in.readAll();
        // Entries are stored under the bare file name: /w/Tessaplanar/Mapping.xml becomes
        // Mapping.xml. Classify takes only exact names, so a stored folder part would make Import
        // skip the entry.
        const QString name = QFileInfo(in.fileName()).fileName();
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(name, in.fileName()), nullptr, 0, Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION) ||
            out.write(bytes) != bytes.size())
        {
            error = file + " cannot be compressed";
            return false;
        }
        out.close();
        if (out.getZipError() != ZIP_OK)
        {
            error = file + " cannot be compressed";
            return false;
        }
    }
    // Closing writes the zip's central directory into the buffer. The bytes are not a complete
    // archive before this, so the save must come after it.
    zip.close();
    if (zip.getZipError() != ZIP_OK)
    {
        error = "the archive cannot be completed";
        return false;
    }
    // The result is not looked at: if the folder could not be made, the save below fails and gives
    // the reason.
    std::error_code ec;
    const fs::path parent = fs::path(archive).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    std::string why;
    if (!SafeSave::Save(archive, std::string_view(buffer.data().constData(), buffer.data().size()), &why))
    {
        error = why;
        return false;
    }
    return true;
}

bool IsXmlDocument(const std::string& path, std::string& error)
{
    std::string text;
    if (!XmlInput::ReadFile(path, text, &error))
        return false;
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        error = document.ErrorStr() ? document.ErrorStr() : "not an XML document";
        return false;
    }
    // A text with only a comment parses without an error yet has no element, so the root is tested
    // separately.
    if (!document.RootElement())
    {
        error = "no root element";
        return false;
    }
    return true;
}

// Refused stops the whole import, while Skipped only leaves the entry out. A link, an absolute
// path, a backslash, a drive prefix such as C: or a ".." component is refused.
EntryKind Classify(const std::string& name, bool isLink)
{
    if (isLink || name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return EntryKind::Refused;
    if (name.size() >= 2 && name[1] == ':')
        return EntryKind::Refused;
    // Walks the components between slashes. In a/../b the second one is "..", so the name is
    // refused; a..b is a single component and passes. At the last component end is name.size(), so
    // start becomes size + 1 and the loop ends.
    for (size_t start = 0; start <= name.size();)
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return EntryKind::Refused;
        start = end + 1;
    }
    // The full name is compared, so a file of the right name inside a subfolder is skipped.
    return name == kMappingEntry || name == kOutputsEntry ? EntryKind::Taken : EntryKind::Skipped;
}

namespace
{
fs::path FolderPath(const std::string& folder)
{
    // A path ending in a slash has an empty filename: /w/Tessaplanar/ is cut to /w/Tessaplanar.
    // Otherwise parent_path would give the folder itself, and the scratch folder would land inside
    // it instead of beside it.
    fs::path path(folder);
    if (path.filename().empty())
        path = path.parent_path();
    return path;
}

std::string ScratchPrefix(const fs::path& folder)
{
    return folder.filename().string() + ".import~";
}

// Copies the current entry into path: at most size bytes, exactly size bytes read, a good checksum.
bool CopyEntry(QuaZip& zip, const fs::path& path, unsigned long long size, std::string& error)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
    {
        error = "the entry cannot be read";
        return false;
    }
    // Tells bad data from a failed write, as the callback returns false for both. The expression
    // !(damaged = true) sets the flag and gives false in one step.
    bool damaged = false;
    std::string why;
    const bool written = SafeSave::Save(
        path.string(),
        [&](std::FILE* out)
        {
            char piece[64 * 1024];
            unsigned long long total = 0;
            for (;;)
            {
                const qint64 n = file.read(piece, sizeof piece);
                if (n < 0)
                    return !(damaged = true);
                if (n == 0)
                    break;
                total += static_cast<unsigned long long>(n);
                // Tested before the write, so the output never grows past the declared size: with
                // size 100, a piece that brings the total to 101 is dropped and the copy ends.
                if (total > size)
                    return !(damaged = true);
                if (std::fwrite(piece, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n))
                    return false;
            }
            // Catches an entry that ends early, such as 90 bytes read where 100 were declared.
            return !(damaged = total != size);
        },
        &why);
    file.close(); // checks the checksum of what was read whole
    // The checksum result comes only after the save has ended, so a damaged file may already be in
    // the scratch folder; the false result makes Import discard that folder.
    if (file.getZipError() != UNZ_OK)
        damaged = true;
    if (damaged)
        error = "the entry is damaged (its size or checksum does not match)";
    else if (!written)
        error = "the entry cannot be written: " + why;
    return !damaged && written;
}

// Deletes whatever beside the folder starts with the scratch prefix, such as
// Tessaplanar.import~123 left by an interrupted import. It has to run before Import makes its own
// scratch folder, which has the same prefix.
void RemoveLeftovers(const fs::path& folder)
{
    const std::string prefix = ScratchPrefix(folder);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder.parent_path(), ec))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            fs::remove_all(entry.path(), ec);
}
} // namespace

bool Import(const std::string& archive, const std::string& folder, const Validator& validate,
            std::string& error)
{
    const fs::path target = FolderPath(folder);
    std::error_code ec;
    if (!fs::is_regular_file(archive, ec))
    {
        error = "the archive is not a file";
        return false;
    }
    if (!fs::is_directory(target, ec))
    {
        error = "the mapping folder is missing";
        return false;
    }
    // Every header is judged before anything is read.
    std::vector<ZipHeaders::Entry> entries;
    ZipHeaders::Limits limits;
    limits.maxEntries = kMaxEntries;
    if (!ZipHeaders::Read(archive, limits, entries, error))
        return false;
    std::vector<std::string> taken;
    for (const ZipHeaders::Entry& entry : entries)
    {
        switch (Classify(entry.name, entry.IsLink()))
        {
        case EntryKind::Refused:
            error = "the entry \"" + entry.name + "\" is a link or lies outside the mapping folder";
            return false;
        case EntryKind::Skipped:
            continue;
        case EntryKind::Taken:
            break;
        }
        // This judges the declared size; CopyEntry later holds the real data to that same figure.
        // The shift turns bytes into MiB for the message: 4194304 >> 20 is 4.
        if (entry.uncompressedSize > kMaxEntryBytes)
        {
            error = "the entry \"" + entry.name + "\" is larger than " +
                    std::to_string(kMaxEntryBytes >> 20) + " MiB";
            return false;
        }
        taken.push_back(entry.name);
    }
    if (taken.empty())
    {
        error = std::string("the archive holds neither ") + kMappingEntry + " nor " + kOutputsEntry;
        return false;
    }
    QuaZip zip(QString::fromStdString(archive));
    if (!zip.open(QuaZip::mdUnzip))
    {
        error = "not a zip archive";
        return false;
    }
    RemoveLeftovers(target);
    std::mt19937 random{std::random_device{}()};
    // The scratch folder shares the target's parent because hard links and the exchanging rename
    // both need one file system.
    const fs::path scratch = target.parent_path() / (ScratchPrefix(target) + std::to_string(random()));
    // The scratch folder starts as the folder's content, linked: an entry replaces a link (the
    // save renames over it), never the file it shares with the folder.
    fs::create_directory(scratch, ec);
    if (!ec)
        fs::copy(target, scratch, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec)
    {
        // The message is built before remove_all, which overwrites ec.
        error = "no scratch folder beside the mapping folder: " + ec.message();
        fs::remove_all(scratch, ec);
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
            error = "the archive's list of entries reads differently from its headers";
            ok = false;
            break;
        }
        const std::string& name = entries[index].name;
        if (std::find(taken.begin(), taken.end(), name) != taken.end() &&
            !CopyEntry(zip, scratch / name, entries[index].uncompressedSize, error))
        {
            error = name + ": " + error;
            ok = false;
        }
    }
    zip.close();
    // An excess entry is caught inside the loop; this catches a shortfall, such as three headers
    // judged but only two entries walked.
    if (ok && index != entries.size())
    {
        error = "the archive's list of entries reads differently from its headers";
        ok = false;
    }
    if (ok && !validate(scratch.string(), taken))
    {
        error = "the archive's mapping does not load";
        ok = false;
    }
    // One rename exchanges the folders: the mapping folder is either the old one or the new one.
    if (ok && renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
    {
        error = std::string("the mapping folder cannot be replaced: ") + std::strerror(errno);
        ok = false;
    }
    // After the exchange this path names the old folder, and after a failure the unused copy, so
    // one call cleans up both. Removing a hard link leaves the file in the mapping folder intact.
    fs::remove_all(scratch, ec);
    return ok;
}

} // namespace TQMappingArchive
