#include "Services/OscChannel.h"

#include <cwchar>

#include "Framework/StringTokenizer.h"

bool OscChannel::HasQualifier(wchar_t c) const
{
    StringTokenizer fields(GetName(), 1, L":");
    if (!fields.first || !fields.first->next)
        return false;
    return std::wcschr(fields.first->next->text, c) != nullptr;
}

std::wstring OscChannel::ExtractOscPath(const std::wstring& selector)
{
    StringTokenizer fields(selector.c_str(), 1, L":");
    return fields.first ? std::wstring(fields.first->text) : std::wstring();
}
