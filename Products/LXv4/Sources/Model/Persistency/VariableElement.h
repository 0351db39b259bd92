#pragma once

#include <string>

class TiXmlElement;
class Variable;

// A variable stored as one element named after it, with "ID" (decimal) and "VALUE" (text).
namespace VariableElement
{
struct Entry
{
    int id = 0;
    std::wstring value;
};

// Appends <NAME ID="…" VALUE="…"/> to parent.
void Write(TiXmlElement& parent, const Variable& variable, const std::wstring& value);
// False unless the element carries both "ID" and "VALUE".
bool Read(const TiXmlElement& element, Entry& entry);
// Sets the variable from its stored text; a float that is not a finite number is refused with a
// log line and the variable keeps its value.
void Assign(Variable& variable, const std::wstring& text);
} // namespace VariableElement

// Controller addresses read from files are later cut at ':' into pieces of bounded length.
namespace ChannelAddress
{
constexpr std::size_t kMaxPieceLength = 511;
// False, with a log line naming where it came from, when a piece is too long.
bool IsAcceptable(const std::wstring& address, const char* file, unsigned line);
} // namespace ChannelAddress
