#pragma once

#include <string>

class TiXmlDocument;

// The system's XML documents on disk: UTF-16LE with a byte-order mark, written and read through
// the installed file system. Reading also accepts UTF-16BE with its mark and plain UTF-8.
namespace XmlFile
{
// Writes beside the target first and renames over it only once the whole text is on disk, so a
// failed save leaves the previous file as it was. False (with a log line) on any failure.
bool Save(const TiXmlDocument& document, const std::wstring& path);
// False (with a log line) when the file cannot be opened or does not parse. A quiet load logs
// no failure, for callers that report it in their own words.
bool Load(TiXmlDocument& document, const std::wstring& path, bool quiet = false);
// The text a document is saved as (indented, without an XML declaration).
std::wstring ToText(const TiXmlDocument& document);
} // namespace XmlFile
