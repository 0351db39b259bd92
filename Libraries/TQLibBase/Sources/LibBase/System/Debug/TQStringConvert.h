#pragma once

#include <string>

namespace TQ
{

// Byte-wise widening and narrowing through the classic locale, as the log messages need.
class TQStringConvert
{
public:
    static std::wstring Convert(const std::string& text);
    // A character without a narrow form becomes '?'.
    static std::string Convert(const std::wstring& text);
};

} // namespace TQ
