#pragma once

#include <string>
#include <vector>

class TiXmlElement;

// Reading helpers shared by the readers of effect descriptions and animations: attribute texts
// as wide strings, the number syntaxes of the format and the limits on names read from files.
namespace FXText
{
// Longest name or key taken from a description (texture, sampler, shader, shape, variable, item
// and property names, cue keys). Longer ones refuse the description with a log line.
constexpr size_t kMaxNameLength = 511;

// True when the attribute exists; its text, decoded from UTF-8, goes to out.
bool Attribute(const TiXmlElement& element, const char* name, std::wstring& out);
// The attribute's text, or the fallback when it is absent.
std::wstring AttributeOr(const TiXmlElement& element, const char* name, const wchar_t* fallback);
// UTF-8 of the program's wide text (the form TinyXML reads and gives).
std::wstring FromUtf8(const char* text);
// Narrowed through the classic locale, '?' for a character without a narrow form.
std::string Narrow(const std::wstring& text);

// A number read from the start after leading blanks; trailing characters are ignored.
bool ReadNumber(const std::wstring& text, float& value);
bool ReadInteger(const std::wstring& text, int& value);
// Exactly "true" or "false".
bool ReadBoolean(const std::wstring& text, bool& value);
// Up to `count` numbers separated by single commas, blanks allowed before each number only;
// returns how many were read from the start.
int ReadNumbers(const std::wstring& text, float* values, int count);
int ReadIntegers(const std::wstring& text, int* values, int count);

// False, with the log line "<what> is too long (<n> characters, at most <limit>)", when the text
// is longer than the limit.
bool CheckLength(const wchar_t* what, const std::wstring& text, size_t limit = kMaxNameLength);
} // namespace FXText
