#pragma once

#include <string>

class TiXmlElement;
class TiXmlNode;

// The boundary between the model's wide text and the XML library, which works on UTF-8.
// Every name, attribute and text the model reads or writes goes through these helpers.
namespace XmlText
{
// Wide (UTF-32) to UTF-8 and back; malformed UTF-8 decodes its bad bytes as '?'.
std::string ToUtf8(const std::wstring& text);
std::string ToUtf8(const wchar_t* text);
std::wstring FromUtf8(const char* text);
std::wstring FromUtf8(const std::string& text);

// A new element named in wide text; the caller links or deletes it.
TiXmlElement* NewElement(const wchar_t* name);
// Appends a copy of child as the last child of parent and returns the copy.
TiXmlElement* AppendCopy(TiXmlNode& parent, const TiXmlElement& child);

std::wstring GetName(const TiXmlElement& element);
bool HasName(const TiXmlElement& element, const char* name);

void SetAttribute(TiXmlElement& element, const char* name, const std::wstring& value);
void SetAttribute(TiXmlElement& element, const char* name, const wchar_t* value);
void SetIntAttribute(TiXmlElement& element, const char* name, int value);
void SetFloatAttribute(TiXmlElement& element, const char* name, float value);

// False when the attribute is absent.
bool GetAttribute(const TiXmlElement& element, const char* name, std::wstring& value);
// Reads like wcstol with automatic base ("0x10" is 16, "010" is 8, text reads 0); false when absent.
bool GetIntAttribute(const TiXmlElement& element, const char* name, int& value);
// The integer text rules of the files, shared by attributes and variable values.
int ParseInt(const std::wstring& text);

// First child element of any name, or of the given name; null when none.
const TiXmlElement* FirstChild(const TiXmlNode& node);
const TiXmlElement* FirstChild(const TiXmlNode& node, const char* name);
const TiXmlElement* NextSibling(const TiXmlElement& element);
const TiXmlElement* NextSibling(const TiXmlElement& element, const char* name);
} // namespace XmlText
