#pragma once

#include <functional>
#include <string>
#include <vector>

// Mapping archives (".tqp"): a zip of the mapping folder's "Mapping.xml" and, when there is one,
// its "Outputs.xml", under their bare names, deflated. Morvane's import reads the same archives.
namespace TQMappingArchive
{
inline constexpr const char* kMappingEntry = "Mapping.xml";
inline constexpr const char* kOutputsEntry = "Outputs.xml";
// Limits of an import, judged from the archive's headers before anything is read.
constexpr unsigned long long kMaxEntryBytes = 64ull * 1024 * 1024;
constexpr int kMaxEntries = 1000;

// Writes the files, in order, under their bare names, deflated at zlib's default level, through
// the safe-save routine (an existing archive is replaced whole or kept). The archive's folder is
// made when missing. False with error on any failure; no archive is then left.
bool Write(const std::string& archive, const std::vector<std::string>& files, std::string& error);

// Whether the file is an XML document with a root element, in any form the system's XML files take
// (Morvane writes "Outputs.xml" as UTF-16LE after a byte-order mark). False with error otherwise.
bool IsXmlDocument(const std::string& path, std::string& error);

// What an import does with an entry. Taken: one of the two bare names. Skipped: any other name
// (folders, files in folders, other letter case). Refused, which refuses the whole archive: a link,
// an empty or absolute name, a backslash, a ".." part.
enum class EntryKind
{
    Taken,
    Skipped,
    Refused,
};
EntryKind Classify(const std::string& name, bool isLink);

// The validation of an import: called with the scratch folder, which holds the folder's content
// with the archive's entries in place of the old ones, and the entry names taken. False refuses.
using Validator = std::function<bool(const std::string& scratch, const std::vector<std::string>& taken)>;

// Imports all or nothing into folder: every header is judged first (ZipHeaders: entry count,
// names, links, duplicates, headers that claim more than the archive holds; then the taken
// entries' sizes); a scratch folder "<name>.import~<n>" beside folder starts as a hard-linked
// copy of it; the taken entries are copied into it byte for byte (through the safe-save routine,
// the size the header gives and the checksum checked); validate runs on it; then one rename
// exchanges the two folders and the old content is removed. An archive with neither entry is
// refused. False with error on any failure; folder is then unchanged. Scratch folders an
// interrupted import left are removed first.
bool Import(const std::string& archive, const std::string& folder, const Validator& validate,
            std::string& error);
} // namespace TQMappingArchive
