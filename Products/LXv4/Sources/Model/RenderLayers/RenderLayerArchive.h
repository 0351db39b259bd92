#pragma once

#include <string>

// Mapping archives (".tqp": a zip of "Mapping.xml" and "Outputs.xml").
namespace RenderLayerArchive
{
// Limits of an import: an archive of the mapping program holds two XML files of a few MiB at most.
constexpr unsigned long long kMaxEntryBytes = 64ull * 1024 * 1024;
constexpr unsigned long long kMaxTotalBytes = 256ull * 1024 * 1024;
constexpr int kMaxEntries = 1000;
// Unpacks the archive all or nothing. Every header is judged first (ZipHeaders: the limits above,
// names inside the folder, no link, no name twice, no header that claims more than the archive
// holds); then a scratch folder beside `folder` ("<name>.import~<n>") starts as a linked copy of
// `folder`, every entry is streamed into it (the bytes read checked against the entry's header and
// checksum; a folder entry made with its own mode, the umask applied), and only then the two
// folders are exchanged in one rename. False, with a log line, on any failure; then `folder` is
// unchanged. Scratch folders a killed import left are removed.
bool Extract(const std::wstring& archive, const std::wstring& folder);
// Removes scratch folders of earlier imports into `folder` (called at start and by Extract).
void RemoveLeftovers(const std::wstring& folder);
} // namespace RenderLayerArchive
