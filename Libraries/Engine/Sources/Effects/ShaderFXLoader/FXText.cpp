/*
 * Converts attribute texts for the description readers, from UTF-8 to wide strings and from text
 * to numbers. The single-number readers call the list readers with a count of 1, so both follow
 * one syntax. An output that cannot be read keeps its old value, which lets callers fill in
 * defaults beforehand.
 */
#include "Effects/ShaderFXLoader/FXText.h"

#include <cwchar>

#include <tinyxml.h>

#include "Framework/Trace.h"
#include "System/StringService.h"

namespace FXText
{
bool Attribute(const TiXmlElement& element, const char* name, std::wstring& out)
{
    const char* value = element.Attribute(name);
    if (!value)
        return false;
    out = FromUtf8(value);
    return true;
}

std::wstring AttributeOr(const TiXmlElement& element, const char* name, const wchar_t* fallback)
{
    std::wstring value;
    return Attribute(element, name, value) ? value : std::wstring(fallback);
}

std::wstring FromUtf8(const char* text)
{
    return text ? StringService::Convert(std::string(text)) : std::wstring();
}

std::string Narrow(const std::wstring& text)
{
    return StringService::Convert(text);
}

bool ReadNumber(const std::wstring& text, float& value)
{
    return ReadNumbers(text, &value, 1) == 1;
}

bool ReadInteger(const std::wstring& text, int& value)
{
    return ReadIntegers(text, &value, 1) == 1;
}

bool ReadBoolean(const std::wstring& text, bool& value)
{
    if (text == L"true")
        value = true;
    else if (text == L"false")
        value = false;
    else
        return false;
    return true;
}

namespace
{
// One number at pos (after blanks); pos moves past it.
template <class T, class Read> bool ReadOne(const std::wstring& text, size_t& pos, T& value, Read read)
{
    const wchar_t* start = text.c_str() + pos;
    wchar_t* end = nullptr;
    const T v = read(start, &end);
    // The conversion moved nowhere, so there was no number here; value and pos stay as they were.
    if (end == start)
        return false;
    value = v;
    pos += static_cast<size_t>(end - start);
    return true;
}

// "3, 4" gives 2 numbers. "3 ,4" gives 1, because a blank and not a comma follows the 3, and "8,"
// also gives 1.
template <class T, class Read> int ReadList(const std::wstring& text, T* values, int count, Read read)
{
    size_t pos = 0;
    int n = 0;
    while (n < count)
    {
        if (!ReadOne(text, pos, values[n], read))
            break;
        ++n;
        if (pos >= text.size() || text[pos] != L',')
            break;
        ++pos;
    }
    return n;
}
} // namespace

int ReadNumbers(const std::wstring& text, float* values, int count)
{
    // wcstod takes its decimal point from the current C locale.
    return ReadList(text, values, count,
                    [](const wchar_t* s, wchar_t** e) { return static_cast<float>(std::wcstod(s, e)); });
}

int ReadIntegers(const std::wstring& text, int* values, int count)
{
    // Reading stops at the first character that is not a digit, so "1.5" gives 1.
    return ReadList(text, values, count,
                    [](const wchar_t* s, wchar_t** e) { return static_cast<int>(std::wcstol(s, e, 10)); });
}

bool CheckLength(const wchar_t* what, const std::wstring& text, size_t limit)
{
    if (text.size() <= limit)
        return true;
    Trace::UserLog(__FILE_NAME__, __LINE__, L"%ls is too long (%d characters, at most %d)", what,
                   static_cast<int>(text.size()), static_cast<int>(limit));
    return false;
}
} // namespace FXText
