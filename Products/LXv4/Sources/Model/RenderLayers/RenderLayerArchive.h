#pragma once

#include <string>

// Mapping archives (".tqp": a zip of "Mapping.xml" and "Outputs.xml").
namespace RenderLayerArchive
{
// Whether an entry name stays inside the folder it is unpacked into: relative, no "..", no
// empty name.
bool IsSafeEntryName(const std::string& name);
// Limits of an import: an archive of the mapping program holds two XML files of a few MiB at most.
constexpr unsigned long long kMaxEntryBytes = 64ull * 1024 * 1024;
constexpr unsigned long long kMaxTotalBytes = 256ull * 1024 * 1024;
constexpr int kMaxEntries = 1000;
// Unpacks the archive all or nothing: a scratch folder beside `folder` ("<name>.import~<n>")
// starts as a linked copy of `folder`, every entry is streamed into it (within the limits above,
// the bytes read checked against the entry's header and checksum, no name twice, no link, nothing
// outside), and only then the two folders are exchanged in one rename. False, with a log line,
// on any failure; then `folder` is unchanged. Scratch folders a killed import left are removed.
bool Extract(const std::wstring& archive, const std::wstring& folder);
// Removes scratch folders of earlier imports into `folder` (called at start and by Extract).
void RemoveLeftovers(const std::wstring& folder);
} // namespace RenderLayerArchive
