/*
 * Reads text resources and offers small helpers that search, split and trim wide strings. The
 * string helpers keep no state and return new values.
 */
#include "GPUService/LittleTools.h"

#include "Framework/Path.h"
#include "Framework/T_Installable.h"
#include "Framework/ZelResourcesService.h"

std::wstring LittleTools::ReadTextFile(const Path& path)
{
    ZelResourcesService* resources = T_Installable<ZelResourcesService>::Instance();
    if (!resources)
        return std::wstring();
    std::wstring text = resources->CreateBuffer(path, true);
    // The appended terminator is not part of the text.
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

bool LittleTools::IsInString(const std::wstring& part, const std::wstring& whole)
{
    if (part.empty())
        return true;
    if (whole.size() < part.size())
        return false;
    return whole.find(part) != std::wstring::npos;
}

// Each separator closes the current piece, even an empty one: cutting "a;;b;" at ';' gives "a", ""
// and "b". An empty text gives no pieces.
std::vector<std::wstring> LittleTools::CutString(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> pieces;
    std::wstring current;
    bool lastWasSeparator = false;
    for (wchar_t c : text)
    {
        if (c == separator)
        {
            pieces.push_back(current);
            current.clear();
            lastWasSeparator = true;
        }
        else
        {
            current += c;
            lastWasSeparator = false;
        }
    }
    // Adds the text after the last separator, which the loop never pushes itself.
    if (!text.empty() && !lastWasSeparator)
        pieces.push_back(current);
    return pieces;
}

std::wstring LittleTools::RemoveChar(const std::wstring& text, wchar_t character)
{
    std::wstring result;
    // Empty pieces from neighbouring separators append nothing, so runs of the character vanish
    // too.
    for (auto& piece : CutString(text, character))
        result += piece;
    return result;
}

std::wstring LittleTools::RemoveCharAtStartAndEnd(const std::wstring& text, wchar_t character)
{
    size_t start = 0;
    while (start < text.size() && text[start] == character)
        ++start;
    size_t end = text.size();
    // The bound end > start matters when the text holds nothing but the character: for "xxx" start
    // reaches 3, end stays 3 and the result is empty.
    while (end > start && text[end - 1] == character)
        --end;
    return text.substr(start, end - start);
}
