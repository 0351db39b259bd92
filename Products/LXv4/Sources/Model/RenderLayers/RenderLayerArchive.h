#pragma once

#include <string>

// Mapping archives (".tqp": a zip of "Mapping.xml" and "Outputs.xml").
namespace RenderLayerArchive
{
// Whether an entry name stays inside the folder it is unpacked into: relative, no "..", no
// empty name.
bool IsSafeEntryName(const std::string& name);
// Unpacks every entry into a temporary folder beside `folder` first; only when every entry
// was read, is safe and is not a link, the entries are moved into `folder` (replacing files of
// the same name). False, with a log line, on any failure; then `folder` is unchanged.
bool Extract(const std::wstring& archive, const std::wstring& folder);
} // namespace RenderLayerArchive
