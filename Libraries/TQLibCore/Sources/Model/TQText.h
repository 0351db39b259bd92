#pragma once

#include <cstddef>
#include <string>

namespace TQ
{

// Names in the mapping are UTF-8. These helpers never split a character and never fail: bytes that
// are not UTF-8 are taken one by one (as Latin-1), so any stored name can still be shown.
namespace TQText
{

// The longest prefix of text of at most maxBytes bytes that ends on a character boundary.
std::string CutUtf8(const std::string& text, size_t maxBytes);

// The text decoded from UTF-8, at most maxCharacters characters.
std::wstring DecodeUtf8(const std::string& text, size_t maxCharacters = std::wstring::npos);

// The wide text encoded as UTF-8.
std::string EncodeUtf8(const std::wstring& text);

} // namespace TQText

} // namespace TQ
